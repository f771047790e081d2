#include "RetryingFileSystem.h"

#include "base/Utf.h"

#include <windows.h>

namespace {

bool IsPlainWritableFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// A call that reports its failure through the last error, in the form Retried takes.
template <typename Call>
auto ReportingLastError(Call call) {
    return [call](unsigned long& failed) {
        if (call()) return true;
        failed = GetLastError();
        return false;
    };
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
    return Retried(from, ReportingLastError([&] { return files_.RenameFile(from, to); }), error);
}

bool RetryingFileSystem::Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                              unsigned long& error) {
    return Retried(
        to, [&](unsigned long& failed) { return files_.Copy(from, to, beforeWriting, failed); }, error);
}

bool RetryingFileSystem::RemoveFile(const std::string& path) {
    unsigned long error = 0;
    return Retried(path, ReportingLastError([&] { return files_.RemoveFile(path); }), error);
}
