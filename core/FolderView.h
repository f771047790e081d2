#pragma once

#include "system/FileSystem.h"

#include <map>
#include <string>

// What a run knows of the entries of a folder tree, by path relative to it. For the installation
// each folder is read by one enumeration, then kept up to date by the run's own operations: a
// step then need not ask the system about a name that is not there, which some systems answer
// only by reading the whole folder. Should the view be wrong, the step's copy refuses to write
// over a file it took for missing.
class FolderView {
public:
    enum class Entry { None, File, Directory };

    // Adds the entries of root's subfolder.
    void Read(IFileSystem& files, const std::string& root, const std::string& subfolder);
    Entry Find(const std::string& path) const;
    void Set(const std::string& path, Entry entry);

private:
    std::map<std::string, Entry> entries_;  // by path, letter case folded
};
