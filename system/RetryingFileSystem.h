#pragma once

#include "FileSystem.h"
#include "RetryPacing.h"

// The file operations of a run, with renames, copies and deletions that another program refused
// for a moment tried again at the pace's pauses. A call that succeeds at once costs nothing more;
// one that fails for good returns the error of its last try.
class RetryingFileSystem : public IFileSystem {
public:
    RetryingFileSystem(IFileSystem& files, RetryPacing& pacing) : files_(files), pacing_(pacing) {}

    Error Enumerate(const std::string& pattern, const EachEntry& each) override {
        return files_.Enumerate(pattern, each);
    }
    Error GetAttributes(const std::string& path, Attributes& attributes) override {
        return files_.GetAttributes(path, attributes);
    }
    Error MakeDirectory(const std::string& path) override { return files_.MakeDirectory(path); }
    Error RenameFile(const std::string& from, const std::string& to) override;
    Error MoveFileOver(const std::string& from, const std::string& to) override;
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override;
    Error WriteCopy(CopySource& source, const std::string& to) override;
    Error RemoveFile(const std::string& path) override;
    Error SetReadOnly(const std::string& path, bool readOnly) override { return files_.SetReadOnly(path, readOnly); }

private:
    // Tries call until it succeeds or its refusal is not a brief one; path is the file whose
    // attributes tell whether "access denied" may be.
    template <typename Call>
    Error Retried(const std::string& path, Call call);

    IFileSystem& files_;
    RetryPacing& pacing_;
};
