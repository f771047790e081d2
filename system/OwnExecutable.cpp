/*
 * Reads the running module's path into a buffer that doubles until the path fits.
 */
#include "OwnExecutable.h"

#include "base/Utf.h"

#include <windows.h>

std::string OwnExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer's size means the path was cut.
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}
