#pragma once

#include "FileSystem.h"

#include <string>
#include <unordered_map>

// What a run knows of the entries of one installed folder: read by one enumeration, then kept up
// to date by the run's own operations. A step then need not ask the system about a name that is
// not there, which some systems answer only by reading the whole folder. Should the view be
// wrong, the step's copy refuses to write over a file it took for missing.
class FolderView {
public:
    enum class Entry { None, File, Directory };

    FolderView(IFileSystem& files, const std::string& folder, unsigned codePage);

    Entry Find(const std::string& name) const;
    void Set(const std::string& name, Entry entry);

private:
    unsigned codePage_;
    std::unordered_map<std::wstring, Entry> entries_;  // by name, letter case folded
};
