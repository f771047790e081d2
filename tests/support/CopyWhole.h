#pragma once

#include "system/FileSystem.h"

#include <memory>
#include <string>

// A copy through both of its phases with nothing in between, as the tests of the copy make it.
inline IFileSystem::Error CopyWhole(IFileSystem& files, const std::string& from, const std::string& to) {
    std::unique_ptr<IFileSystem::CopySource> source;
    if (const IFileSystem::Error error = files.OpenCopySource(from, source)) return error;
    return files.WriteCopy(*source, to);
}
