/*
 * Runs a top-level window from its settings. The window is made on first need, and showing it
 * directly or restoring it from a minimised start both lead to RaiseShow, whose flag lets the
 * event through once. Closing goes through one method, which ends the message loop or hides the
 * window.
 */
#include "Form.h"

#include "Events.h"
#include "Graphics.h"
#include "Timer.h"

TForm::TForm(const TFormSettings& settings) : settings_(settings) {}

HWND TForm::HandleNeeded() {
    if (Handle()) return Handle();
    const TFormSettings& settings = settings_;
    // At 120 dots per inch a width of 400 becomes 500.
    const int width = ScaleToScreen(settings.clientWidth);
    const int height = ScaleToScreen(settings.clientHeight);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (settings.screenCenter) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    // Borderless: no caption, frame or system menu, so the window is exactly its client area.
    const DWORD style = (settings.borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_CLIPCHILDREN;
    CreateHandle(settings.className, style, WS_EX_APPWINDOW, x, y, width, height, nullptr);
    return Handle();
}

void TForm::DoCreate() {
    const TickHold hold;
    RaiseEvent(OnCreate);
}

void TForm::RaiseShow() {
    if (showRaised_) return;
    // Set before the handler runs: a WM_SIZE or WM_QUERYOPEN that arrives while OnShow lets
    // messages run must not raise it again.
    showRaised_ = true;
    const TickHold hold;
    RaiseEvent(OnShow);
}

void TForm::Show() {
    HandleNeeded();
    RaiseShow();
    ShowWindow(Handle(), SW_SHOWNORMAL);
}

void TForm::ShowMinimized() { ShowWindow(HandleNeeded(), SW_SHOWMINNOACTIVE); }

void TForm::Close() {
    if (endsApplication_)
        PostQuitMessage(0);
    else
        ShowWindow(Handle(), SW_HIDE);
}

bool TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_CLOSE: Close(); return true;
        case WM_QUERYOPEN:  // restored from a minimised start: shown before it is painted
            RaiseShow();
            result = TRUE;
            return true;
        case WM_SIZE:
            // The size message can also come while the window is still hidden, which must not
            // count as shown.
            if (wParam == SIZE_RESTORED && IsWindowVisible(Handle())) RaiseShow();
            return false;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(Handle(), &client);
            GdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(settings_.color)));
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush.get());
            // Nonzero tells the system that the background is already erased.
            result = 1;
            return true;
        }
        default: return false;
    }
}
