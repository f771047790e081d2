#include "RetryingFileSystem.h"

#include "base/Utf.h"

#include <windows.h>

namespace {

bool IsPlainWritableFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

}  // namespace

template <typename Call>
bool RetryingFileSystem::Retried(const std::string& path, Call call, unsigned long& error) {
    for (int failures = 1;; ++failures) {
        if (call(error)) return true;
        if (!RetryPacing::IsBriefRefusal(error, [&] { return IsPlainWritableFile(path); }) ||
            !pacing_.PauseBeforeRetry(failures)) {
            SetLastError(error);  // the attributes' look-up may have changed it
            return false;
        }
    }
}

bool RetryingFileSystem::RenameFile(const std::string& from, const std::string& to) {
    unsigned long error = 0;
    return Retried(
        from,
        [&](unsigned long& failed) {
            if (files_.RenameFile(from, to)) return true;
            failed = GetLastError();
            return false;
        },
        error);
}

bool RetryingFileSystem::Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                              unsigned long& error) {
    return Retried(
        to, [&](unsigned long& failed) { return files_.Copy(from, to, beforeWriting, failed); }, error);
}

bool RetryingFileSystem::RemoveFile(const std::string& path) {
    unsigned long error = 0;
    return Retried(
        path,
        [&](unsigned long& failed) {
            if (files_.RemoveFile(path)) return true;
            failed = GetLastError();
            return false;
        },
        error);
}
