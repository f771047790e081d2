/*
 * Does the file work through ANSI Win32 calls and keeps no state between them, so no call depends
 * on an earlier one. Failure comes back as a plain false; only the two copies also hand out the
 * system's code, which ErrorText can turn into words.
 */
#include "Win32FileSystem.h"

#include "ErrorText.h"
#include "base/Handles.h"

#include <windows.h>

void Win32FileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    WIN32_FIND_DATAA entry;
    FindHandle find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find) return;
    // The find call has already filled in the first entry, so the body runs before the next is
    // fetched. A pattern such as "*" also yields "." and "..".
    do {
        each(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(find.get(), &entry));
}

bool Win32FileSystem::IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::MakeDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool Win32FileSystem::RenameFile(const std::string& from, const std::string& to) {
    // MoveFileA refuses an existing target, so a rename never overwrites a file.
    return MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

namespace {
bool Copy(const std::string& from, const std::string& to, BOOL failIfExists, unsigned long& error) {
    if (CopyFileA(from.c_str(), to.c_str(), failIfExists)) return true;
    // Read at once, before another system call can replace the code; after a success error keeps
    // the caller's value.
    error = GetLastError();
    return false;
}
}  // namespace

bool Win32FileSystem::CopyFileOver(const std::string& from, const std::string& to, unsigned long& error) {
    return Copy(from, to, FALSE, error);
}

bool Win32FileSystem::CopyNewFile(const std::string& from, const std::string& to, unsigned long& error) {
    return Copy(from, to, TRUE, error);
}

bool Win32FileSystem::RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool Win32FileSystem::ClearReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return false;
    // True means the flag was really removed: 0x21 (read-only, archive) becomes 0x20.
    return SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

std::string Win32FileSystem::ErrorText(unsigned long code) {
    // A text that does not fit in 255 bytes is left out whole, never cut short.
    char buffer[256];
    // Inserts such as %1 stay as text, since no arguments are passed. On failure length is 0 and
    // the buffer is unset.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer, nullptr);
    return TrimErrorText(buffer, length);
}
