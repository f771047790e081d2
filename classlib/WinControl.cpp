/*
 * Ties a native window to its C++ object. Creation passes the object's pointer along, WM_NCCREATE
 * stores it in the window's user data, and from then on WindowProc looks it up there and calls the
 * virtual handler. The link is cut from either side: by the object's destructor, or by
 * WM_NCDESTROY when the window goes first.
 */
#include "WinControl.h"

#include "Events.h"
#include "Exception.h"
#include "base/Utf.h"

void TWinControl::CreateHandle(const char* className, DWORD style, DWORD exStyle, int x, int y, int width, int height,
                               HWND parent) {
    // A Unicode window: its text, the taskbar button's, holds every character.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring wideClassName = WideFromUtf8(className);
    WNDCLASSW windowClass{};
    // Later windows of the same class reuse the registration; registering a name twice would fail.
    if (!GetClassInfoW(instance, wideClassName.c_str(), &windowClass)) {
        windowClass.lpfnWndProc = &TWinControl::WindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = wideClassName.c_str();
        if (!RegisterClassW(&windowClass))
            throw LastSystemError("Cannot register the window class " + std::string(className));
    }
    const HWND window = CreateWindowExW(exStyle, wideClassName.c_str(), L"", style, x, y, width, height, parent,
                                        nullptr, instance, this);
    if (!window) throw LastSystemError("Cannot create a window of class " + std::string(className));
    // Ownership starts only here; messages sent during creation already rely on window_.
    owner_.reset(window);
}

// The derived parts are gone by now: the window must not reach them while it is destroyed.
TWinControl::~TWinControl() {
    // Runs before owner_ is destroyed, so the messages of DestroyWindow find no object and get the
    // default handling.
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

int TWinControl::ClientWidth() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.right - client.left;
}

int TWinControl::ClientHeight() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.bottom - client.top;
}

LRESULT CALLBACK TWinControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
    // stored yet.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);

    LRESULT result = 0;
    bool handled = false;
    try {
        handled = self->HandleMessage(message, wParam, lParam, result);
    } catch (...) {
        ReportException(std::current_exception());
    }
    // After an exception, handled is still false, so the default handling follows.
    if (!handled) result = DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is a window's last message: once the link and window_ are cleared, Handle()
        // gives null.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        (void)self->owner_.Take();
    }
    return result;
}
