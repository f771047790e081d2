#include "InstallationClaim.h"

#include "base/Utf.h"

#include <utility>

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The file of a claim that has just ended is on its way out for as long as a start that tried
// it still has it open: a moment.
constexpr int Attempts = 50;
constexpr DWORD PauseMs = 20;

bool SameFile(HANDLE one, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION a, b;
    return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Deleted while still open (by the claim that ended), or already gone from its folder.
bool GoingAway(HANDLE file) {
    FILE_STANDARD_INFO standard;
    return !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
           standard.DeletePending || standard.NumberOfLinks == 0;
}

bool Absent(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Only the holder opens the file to be deleted on close: a start that finds the claim taken
// leaves the file as it is. A holder deletes it before its lock goes (its last handle closes
// after that one), so a start that gets the lock of a file on its way out sees it going and
// tries again on whatever file then has the name.
InstallationClaim::InstallationClaim(const std::string& file) {
    const std::wstring path = WideFromUtf8(file);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) Sleep(PauseMs);
        // Opened for writing, so that the lock reaches the file itself wherever the system keeps
        // such locks; a file that may not be written is still locked through a reading handle.
        KernelHandle lock(
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_ALWAYS, 0, nullptr));
        if (!lock) lock.reset(CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!lock) {
            if (!Absent(path)) continue;
            held_ = true;  // the folder cannot hold the file
            return;
        }
        OVERLAPPED firstByte{};
        if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte)) return;
        KernelHandle named(
            CreateFileW(path.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        // A file that may not be deleted (read-only, or on a read-only share) stays after the claim.
        if (!named) named.reset(CreateFileW(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!named || !SameFile(lock.get(), named.get()) || GoingAway(lock.get())) continue;
        lock_ = std::move(lock);
        named_ = std::move(named);
        held_ = true;
        return;
    }
}

void InstallationClaim::End() {
    named_.reset();
    lock_.reset();
    held_ = false;
}
