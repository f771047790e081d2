#pragma once

#include <windows.h>

#include <utility>

// How a call reports that it gave no handle. The kernel's calls answer null or, depending on the
// call, INVALID_HANDLE_VALUE (CreateFile, FindFirstFile, CreateToolhelp32Snapshot); an owner of
// their handles takes either as empty (the one real handle of that value, the current process's
// pseudo handle, is never owned). The window system answers null only, and there -1 can be a
// value of its own (HWND_TOPMOST), so it is no failure.
enum class NoHandle { Null, NullOrInvalidValue };

// A move-only owner of one Windows handle, closed with Close when the owner ends or is reset.
// Take hands the handle over to whoever closes it from then on. Closing keeps the thread's last
// error, so that an owner ending between a failed call and GetLastError changes nothing.
template <typename Handle, auto Close, NoHandle Empty = NoHandle::Null>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(IsHandle(handle) ? handle : nullptr) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(other.Take()) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(other.Take());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Closes the handle held, unless it is the one given, and holds the one given.
    void reset(Handle handle = nullptr) {
        if (handle == handle_) return;
        const Handle previous = std::exchange(handle_, IsHandle(handle) ? handle : nullptr);
        if (!previous) return;
        const DWORD error = GetLastError();
        Close(previous);
        SetLastError(error);
    }
    [[nodiscard]] Handle Take() { return std::exchange(handle_, nullptr); }

private:
    static bool IsHandle(Handle handle) {
        if constexpr (Empty == NoHandle::NullOrInvalidValue)
            return handle != nullptr && handle != INVALID_HANDLE_VALUE;
        else
            return handle != nullptr;
    }

    Handle handle_ = nullptr;
};

// The kernel's handles: processes, threads, files, mutexes, snapshots.
using KernelHandle = Owned<HANDLE, &::CloseHandle, NoHandle::NullOrInvalidValue>;
// A search of FindFirstFile.
using FindHandle = Owned<HANDLE, &::FindClose, NoHandle::NullOrInvalidValue>;
