#pragma once

#include "system/FileSystem.h"

#include <map>
#include <set>
#include <string>

// A path relative to a folder tree ("Reports\a.fr3"), with its key: the path with letter case
// folded as the file system compares names. Keys come from the folders' listings, or are folded
// once for the fixed names; a look-up never folds.
struct RelativePath {
    std::string path;
    std::string key;
};

// The path of an entry of folder, from its listing.
RelativePath InFolder(const RelativePath& folder, const IFileSystem::Listed& entry);
// The folder part of a relative path, with its trailing "\"; empty for one at the root.
RelativePath FolderPartOf(const RelativePath& relative);

// What a run knows of the entries of a folder tree, by path relative to it. For the installation
// each folder is read by one enumeration, then kept up to date by the run's own operations: a
// step then need not ask the system about a name that is not there, which some systems answer
// only by reading the whole folder. Should the view be wrong, the step's copy refuses to write
// over a file it took for missing.
class FolderView {
public:
    enum class Entry { None, File, Directory };

    // Adds the entries of root's subfolder by one enumeration, the first time it is asked for;
    // from then on the view keeps that folder up to date itself. Gives that enumeration's error.
    IFileSystem::Error ReadOnce(IFileSystem& files, const std::string& root, const RelativePath& subfolder);
    // Adds an entry of a listing: a key listed before is a name that reaches more than one entry.
    void Add(const RelativePath& path, Entry entry);
    Entry Find(const RelativePath& path) const;
    // Whether path's name reaches more than one entry of its folder: names that differ only in
    // letter case on a folder that tells case apart, or that the system shows alike.
    bool IsShared(const RelativePath& path) const { return shared_.count(path.key) != 0; }
    void Set(const RelativePath& path, Entry entry);

private:
    std::map<std::string, Entry> entries_;  // by key
    std::set<std::string> shared_;          // keys
    std::map<std::string, IFileSystem::Error> foldersRead_;  // by the subfolder's key, its listing's error
};
