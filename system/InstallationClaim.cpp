#include "InstallationClaim.h"

#include "OwnEntry.h"
#include "base/Utf.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The file of a claim that has just ended is on its way out for as long as a start that tried
// it still has it open: a moment.
constexpr int Attempts = 50;
constexpr DWORD PauseMs = 20;

// The file or folder behind a handle, on every path that reaches it.
struct Identity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const Identity&) const = default;
};

bool IdentityOf(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return true;
}

bool SameFile(HANDLE one, HANDLE other) {
    Identity a, b;
    return IdentityOf(one, a) && IdentityOf(other, b) && a == b;
}

// Deleted while still open (by the claim that ended), or already gone from its folder.
bool GoingAway(HANDLE file) {
    FILE_STANDARD_INFO standard;
    return !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
           standard.DeletePending || standard.NumberOfLinks == 0;
}

// A file of a claim that is ending cannot be opened for a moment (access denied); a folder at
// the name, a file held without sharing or a name that cannot be made stays as it is.
bool MayComeFree(const std::wstring& path, DWORD error) {
    if (error != ERROR_ACCESS_DENIED) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// A folder reached twice (a link to another of the run's folders) is claimed once: its files
// are the same under both names, and the claim would meet its own lock.
InstallationClaim::InstallationClaim(const std::vector<std::string>& folders) {
    std::vector<Identity> claimed;
    for (const std::string& folder : folders) {
        const std::wstring wideFolder = WideFromUtf8(folder);
        Identity identity;
        if (const KernelHandle opened = OpenFolder(wideFolder); opened && IdentityOf(opened.get(), identity)) {
            if (std::find(claimed.begin(), claimed.end(), identity) != claimed.end()) continue;
            claimed.push_back(identity);
        }
        for (const wchar_t* name : {FileNameW, OtherFileNameW}) {
            Lock lock;
            const Outcome outcome = Take(wideFolder + name, lock);
            if (outcome == Outcome::TakenByAnotherRun) {
                locks_.clear();
                return;
            }
            if (outcome == Outcome::Held) locks_.push_back(std::move(lock));
        }
    }
    held_ = true;
}

// Only the holder opens the file to be deleted on close: a start that finds the claim taken
// leaves the file as it is. A holder deletes it before its lock goes (its last handle closes
// after that one), so a start that gets the lock of a file on its way out sees it going and
// tries again on whatever file then has the name. A name that is not a plain file of the folder
// is in the way, like a folder there: nothing is created, locked or deleted through it.
InstallationClaim::Outcome InstallationClaim::Take(const std::wstring& path, Lock& held) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) Sleep(PauseMs);
        // Created where the name is free, so that a link at the name is never followed to make
        // a file elsewhere. Opened for writing, so that the lock reaches the file itself wherever
        // the system keeps such locks; a file that may not be written is still locked through a
        // reading handle.
        KernelHandle lock(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                                      OwnEntryFlag, nullptr));
        if (!lock && GetLastError() == ERROR_FILE_EXISTS) {
            lock.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                   OwnEntryFlag, nullptr));
            if (!lock)
                lock.reset(
                    CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, OwnEntryFlag, nullptr));
        }
        if (!lock) {
            if (MayComeFree(path, GetLastError())) continue;
            return Outcome::Unavailable;
        }
        if (!HasThisNameOnly(lock.get()) || !IsTheEntryAt(lock.get(), path)) {
            if (GoingAway(lock.get())) continue;
            return Outcome::Unavailable;
        }
        OVERLAPPED firstByte{};
        if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte))
            return GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::TakenByAnotherRun : Outcome::Unavailable;
        KernelHandle named(CreateFileW(path.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_DELETE_ON_CLOSE | OwnEntryFlag, nullptr));
        // A file that may not be deleted (read-only, or on a read-only share) stays after the claim.
        if (!named) named.reset(CreateFileW(path.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, OwnEntryFlag, nullptr));
        if (!named || !SameFile(lock.get(), named.get()) || GoingAway(lock.get())) continue;
        held.lock = std::move(lock);
        held.named = std::move(named);
        return Outcome::Held;
    }
    return Outcome::Unavailable;
}

void InstallationClaim::End() {
    // Each file goes before its lock: the deleting handle closes first.
    locks_.clear();
    held_ = false;
}
