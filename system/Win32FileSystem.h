#pragma once

#include "FileSystem.h"

#include <vector>

class Win32FileSystem : public IFileSystem {
public:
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
    std::vector<char> buffer_;  // the copies' buffer, made at the first one
};
