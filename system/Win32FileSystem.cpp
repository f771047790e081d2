#include "Win32FileSystem.h"

#include "base/Handles.h"
#include "base/Utf.h"

#include <windows.h>

// Every name goes to the system as it is (the W functions): the A ones would turn a character
// that the ANSI code page lacks into "?" or into a look-alike, which may name another real file.
namespace {
std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }
}  // namespace

void Win32FileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(Wide(pattern).c_str(), &entry));
    if (!find) return;
    do {
        each(Utf8FromWide(entry.cFileName), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find.get(), &entry));
}

bool Win32FileSystem::IsDirectory(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::IsFile(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::MakeDirectory(const std::string& path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE;
}

bool Win32FileSystem::RenameFile(const std::string& from, const std::string& to) {
    return MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != FALSE;
}

namespace {

constexpr std::size_t CopyBufferSize = 1 << 20;  // the large files are tens of MiB
constexpr DWORD CopiedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool Failed(unsigned long& error) {
    error = GetLastError();
    return false;
}

// Deletes the file that handle created, whatever name the system now gives it.
void DeleteThrough(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

bool Win32FileSystem::Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                           unsigned long& error) {
    // A source that another program writes to, or that is the target itself, is not opened.
    KernelHandle source(CreateFileW(Wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!source || !GetFileInformationByHandle(source.get(), &info)) return Failed(error);
    const DWORD attributes = info.dwFileAttributes & CopiedAttributes;
    // Read-only only at the end: a read-only file could not be deleted should the copy fail.
    const DWORD createdWith =
        (attributes & ~FILE_ATTRIBUTE_READONLY) ? attributes & ~FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    if (buffer_.empty()) buffer_.resize(CopyBufferSize);
    DWORD got = 0;
    if (!ReadFile(source.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr))
        return Failed(error);
    const Existing existing = beforeWriting();

    KernelHandle target(
        CreateFileW(Wide(to).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, createdWith, nullptr));
    const bool created = static_cast<bool>(target);
    if (!created) {
        if (existing == Existing::Fail || !IsExistsError(GetLastError())) return Failed(error);
        target.reset(CreateFileW(Wide(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, createdWith, nullptr));
        if (!target) return Failed(error);
    }
    const auto fail = [&] {
        Failed(error);
        if (created) DeleteThrough(target.get());
        return false;
    };

    while (got > 0) {
        DWORD written = 0;
        if (!WriteFile(target.get(), buffer_.data(), got, &written, nullptr)) return fail();
        if (written != got) {
            SetLastError(ERROR_DISK_FULL);
            return fail();
        }
        if (!ReadFile(source.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr)) return fail();
    }
    // The new file is on the disk before the run deletes its backup: otherwise a power cut in the
    // next seconds could leave it empty or partial, with the backup gone. Flushed before it turns
    // read-only, so that a failed flush can still take the file back.
    if (!FlushFileBuffers(target.get())) return fail();
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(target.get(), FileBasicInfo, &basic, sizeof basic)) return fail();
    return true;
}

bool Win32FileSystem::RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != FALSE; }

bool Win32FileSystem::ClearReadOnly(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return false;
    return SetFileAttributesW(Wide(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

bool Win32FileSystem::SetReadOnly(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesW(Wide(path).c_str(), attributes | FILE_ATTRIBUTE_READONLY) != FALSE;
}

