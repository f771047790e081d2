#pragma once

#include "WindowHandles.h"

#include <windows.h>

// A window of the class library: registers its class once, creates the window with itself as
// the creation parameter, and turns messages into calls of HandleMessage. No exception ever
// unwinds through the system: what escapes a handler is reported (Events.h).
class TWinControl {
public:
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;
    virtual ~TWinControl();

    HWND Handle() const { return window_; }
    // The handle, the window made first where that waits until something needs it.
    virtual HWND HandleNeeded() { return window_; }
    int ClientWidth() const;
    int ClientHeight() const;

protected:
    TWinControl() = default;
    void CreateHandle(const char* className, DWORD style, DWORD exStyle, int x, int y, int width, int height,
                      HWND parent);
    // Returns whether it handled the message; unhandled ones go to DefWindowProc.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;  // known from WM_NCCREATE on, while CreateWindowEx still runs
    WindowHandle owner_;
};
