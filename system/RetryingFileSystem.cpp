#include "RetryingFileSystem.h"

template <typename Call>
IFileSystem::Error RetryingFileSystem::Retried(const std::string& path, Call call) {
    const auto isPlainWritableFile = [&] {
        Attributes attributes;
        return files_.GetAttributes(path, attributes) == 0 && !attributes.isDirectory && !attributes.readOnly;
    };
    for (int failures = 1;; ++failures) {
        const Error error = call();
        // The pause is asked for last, so a success or a lasting error costs no wait.
        if (error == 0 || !RetryPacing::IsBriefRefusal(error, isPlainWritableFile) ||
            !pacing_.PauseBeforeRetry(failures))
            return error;
    }
}

IFileSystem::Error RetryingFileSystem::RenameFile(const std::string& from, const std::string& to) {
    return Retried(from, [&] { return files_.RenameFile(from, to); });
}

IFileSystem::Error RetryingFileSystem::MoveFileOver(const std::string& from, const std::string& to) {
    return Retried(from, [&] { return files_.MoveFileOver(from, to); });
}

IFileSystem::Error RetryingFileSystem::OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) {
    return Retried(from, [&] { return files_.OpenCopySource(from, source); });
}

IFileSystem::Error RetryingFileSystem::WriteCopy(CopySource& source, const std::string& to) {
    return Retried(to, [&] { return files_.WriteCopy(source, to); });
}

IFileSystem::Error RetryingFileSystem::RemoveFile(const std::string& path) {
    return Retried(path, [&] { return files_.RemoveFile(path); });
}
