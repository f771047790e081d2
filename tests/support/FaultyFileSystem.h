#pragma once

#include "system/Win32FileSystem.h"

#include <map>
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
    // Operation index fails with error too, whatever the mode.
    void AlsoFailAt(int index, unsigned long error) { alsoFailing_[index] = error; }
    const std::vector<std::string>& Operations() const { return operations_; }
    const std::vector<std::string>& Failed() const { return failed_; }

    Error Enumerate(const std::string& pattern, const EachEntry& each) override;
    Error GetAttributes(const std::string& path, Attributes& attributes) override;
    Error MakeDirectory(const std::string& path) override;
    Error RenameFile(const std::string& from, const std::string& to) override;
    Error MoveFileOver(const std::string& from, const std::string& to) override;
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override;
    Error WriteCopy(CopySource& source, const std::string& to) override;
    Error RemoveFile(const std::string& path) override;
    Error SetReadOnly(const std::string& path, bool readOnly) override;

private:
    // Records the operation; the error it is to fail with, or 0.
    Error Fails(const std::string& description, bool needsSpace);
    // A copy made to fail, as the system fails it.
    Error FailCopy() const;

    Win32FileSystem real_;
    std::vector<std::string> operations_;
    int failAt_ = -1;
    unsigned long error_ = 0;
    Mode mode_ = Mode::None;
    std::map<int, unsigned long> alsoFailing_;
    std::vector<std::string> failed_;
};
