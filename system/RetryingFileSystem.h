#pragma once

#include "FileSystem.h"
#include "RetryPacing.h"

// The file operations of a run, with renames, copies and deletions that another program refused
// for a moment tried again at the pace's pauses. A call that succeeds at once costs nothing more;
// one that fails for good reports its last error (also through GetLastError) as before.
class RetryingFileSystem : public IFileSystem {
public:
    RetryingFileSystem(IFileSystem& files, RetryPacing& pacing) : files_(files), pacing_(pacing) {}

    void Enumerate(const std::string& pattern, const EachEntry& each) override { files_.Enumerate(pattern, each); }
    bool IsDirectory(const std::string& path) override { return files_.IsDirectory(path); }
    bool IsFile(const std::string& path) override { return files_.IsFile(path); }
    bool MakeDirectory(const std::string& path) override { return files_.MakeDirectory(path); }
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
              unsigned long& error) override;
    bool RemoveFile(const std::string& path) override;
    bool ClearReadOnly(const std::string& path) override { return files_.ClearReadOnly(path); }
    bool SetReadOnly(const std::string& path) override { return files_.SetReadOnly(path); }

private:
    // Tries call (which reports its error) until it succeeds or the refusal is not a brief one;
    // path is the file whose attributes tell whether "access denied" may be.
    template <typename Call>
    bool Retried(const std::string& path, Call call, unsigned long& error);

    IFileSystem& files_;
    RetryPacing& pacing_;
};
