#include "CustomControl.h"

bool TCustomControl::HandleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND: result = 1; return true;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(Handle(), &paint);
            Paint(dc);
            EndPaint(Handle(), &paint);
            return true;
        }
        case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return true;
        default: return false;
    }
}
