#pragma once

#include <windows.h>

#include <utility>

// A move-only owner of one Windows handle, released with Release. Null and INVALID_HANDLE_VALUE
// both mean "no handle": the system reports a failure with one or the other depending on the
// call, so an owner takes either as empty and never releases it.
template <typename Handle, auto Release>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(IsValid(handle) ? handle : nullptr) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset(Handle handle = nullptr) {
        if (handle_) Release(handle_);
        handle_ = IsValid(handle) ? handle : nullptr;
    }
    // Hands the handle over to whoever releases it now.
    [[nodiscard]] Handle release() { return std::exchange(handle_, nullptr); }

private:
    static bool IsValid(Handle handle) {
        return handle != nullptr && static_cast<HANDLE>(handle) != INVALID_HANDLE_VALUE;
    }

    Handle handle_ = nullptr;
};

// The kernel's handles: processes, threads, files, snapshots.
using KernelHandle = Owned<HANDLE, &::CloseHandle>;
// A search of FindFirstFile.
using FindHandle = Owned<HANDLE, &::FindClose>;
