/*
 * Sends both paint messages to the derived Paint and answers the erase message with 1, as if
 * erased; the rest is left unhandled.
 */
#include "CustomControl.h"

bool TCustomControl::HandleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND: result = 1; return true;
        case WM_PAINT: {
            PaintDC dc(Handle());
            Paint(dc.get());
            return true;
        }
        case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return true;
        default: return false;
    }
}
