#include "LogStream.h"

#include "OwnEntry.h"
#include "base/Handles.h"
#include "base/Utf.h"

#include <fcntl.h>
#include <io.h>

std::FILE* OpenLogStream(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    // Shared as the C library shares a file it opens for writing.
    constexpr DWORD Share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD Access = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    KernelHandle file(CreateFileW(wide.c_str(), Access, Share, nullptr, CREATE_NEW, OwnEntryFlag, nullptr));
    if (!file && GetLastError() == ERROR_FILE_EXISTS) {
        file.reset(CreateFileW(wide.c_str(), Access, Share, nullptr, OPEN_EXISTING, OwnEntryFlag, nullptr));
        if (!file || !HasThisNameOnly(file.get()) || !IsTheEntryAt(file.get(), wide) || !SetEndOfFile(file.get()))
            return nullptr;
    }
    if (!file) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_TEXT);
    if (descriptor == -1) return nullptr;
    (void)file.Take();
    std::FILE* stream = _fdopen(descriptor, "wt");
    if (!stream) _close(descriptor);
    return stream;
}
