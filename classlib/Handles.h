#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Move-only owners of the Windows handles the program holds.

template <auto Release>
struct ReleaseWith {
    template <typename Handle>
    void operator()(Handle handle) const {
        Release(handle);
    }
};

template <typename Handle, auto Release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, ReleaseWith<Release>>;

using KernelHandle = Owned<HANDLE, &::CloseHandle>;
using WindowHandle = Owned<HWND, &::DestroyWindow>;
using MemoryDC = Owned<HDC, &::DeleteDC>;
template <typename GdiHandle>
using GdiObject = Owned<GdiHandle, &::DeleteObject>;

// FindFirstFile reports failure as INVALID_HANDLE_VALUE, not null.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    HANDLE get() const { return handle_.get(); }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Owned<HANDLE, &::FindClose> handle_;
};

// The DC a window lends for painting outside WM_PAINT, or the screen's with a null window.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a DC and puts the previous one back.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectGuard() {
        if (previous_) SelectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};
