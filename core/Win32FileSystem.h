/*
 * Implements the file system interface on Windows without any data members. The two copies differ
 * in whether an existing target is replaced or makes the copy fail, and they set error only on
 * failure, so callers read it after false.
 */
#pragma once

#include "FileSystem.h"

class Win32FileSystem : public IFileSystem {
public:
    void Enumerate(const std::string& pattern, const EachEntry& each) override;
    bool IsDirectory(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    bool MakeDirectory(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool CopyFileOver(const std::string& from, const std::string& to, unsigned long& error) override;
    bool CopyNewFile(const std::string& from, const std::string& to, unsigned long& error) override;
    bool RemoveFile(const std::string& path) override;
    bool ClearReadOnly(const std::string& path) override;
    std::string ErrorText(unsigned long code) override;
};
