#pragma once

#include "CopyPace.h"
#include "FileSystem.h"

class Win32FileSystem : public IFileSystem {
public:
    Win32FileSystem() = default;
    // Every copy that takes more than one block gives pace its turn between them.
    explicit Win32FileSystem(ICopyPace& pace) : pace_(&pace) {}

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
    ICopyPace* pace_ = nullptr;
};
