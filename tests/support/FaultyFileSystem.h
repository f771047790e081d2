#pragma once

#include "system/Win32FileSystem.h"

#include <string>
#include <vector>

// The real file operations, each one recorded; any one of them, or every one from some point
// on, can be made to fail as the system would.
class FaultyFileSystem : public IFileSystem {
public:
    enum class Mode {
        None,
        Single,    // operation failAt fails
        FromThen,  // operation failAt and every later one fail
        DiskFull,  // from failAt on, what needs space fails: copies and new folders
    };

    void FailAt(int index, unsigned long error, Mode mode) {
        failAt_ = index;
        error_ = error;
        mode_ = mode;
    }
    const std::vector<std::string>& Operations() const { return operations_; }
    const std::vector<std::string>& Failed() const { return failed_; }

    void Enumerate(const std::string& pattern, const EachEntry& each) override;
    bool IsDirectory(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    bool MakeDirectory(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
              unsigned long& error) override;
    bool RemoveFile(const std::string& path) override;
    bool ClearReadOnly(const std::string& path) override;
    bool SetReadOnly(const std::string& path) override;

private:
    // Records the operation; true when it is to fail.
    bool Fails(const std::string& description, bool needsSpace);
    // A copy made to fail, as the system fails it.
    void FailCopy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                  unsigned long& error);

    Win32FileSystem real_;
    std::vector<std::string> operations_;
    int failAt_ = -1;
    unsigned long error_ = 0;
    Mode mode_ = Mode::None;
    std::vector<std::string> failed_;
};
