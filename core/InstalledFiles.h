#pragma once

#include "FolderView.h"
#include "system/FileSystem.h"

#include <string>

// The installation as a run works on it, by paths relative to its folder ("Reports\a.fr3"): the
// file operations of a step, and a view of the installed entries that keeps itself up to date
// through them. Each folder is read by one enumeration when a step first looks into it; from then
// on a step need not ask the system about a name that is not there, which some systems answer
// only by reading the whole folder. Should the view be wrong (another program wrote a file in
// between), a copy that takes the name for free refuses to write over the file, and the view
// learns of it.
class InstalledFiles {
public:
    using Entry = FolderView::Entry;
    using Error = IFileSystem::Error;

    InstalledFiles(IFileSystem& files, std::string appDir);

    std::string PathOf(const std::string& relative) const;
    Entry Find(const RelativePath& relative);
    bool IsShared(const RelativePath& relative);  // see FolderView
    Error Rename(const RelativePath& from, const RelativePath& to);
    // Moves the file from over to in one step, read-only or not; one that stays keeps its
    // attribute.
    Error MoveOver(const RelativePath& from, const RelativePath& to);
    // Writes the new file in at relative: the copy creates the file and refuses one in its way.
    Error Write(IFileSystem::CopySource& source, const RelativePath& relative);
    // Deletes a file, read-only or not; one that cannot be deleted keeps its attribute.
    Error Remove(const RelativePath& relative);

private:
    void ReadFolderOf(const RelativePath& relative);
    // Calls call, and once more with the read-only attribute of the file at path cleared should
    // it fail; the attribute comes back when it fails again.
    template <typename Call>
    Error EvenIfReadOnly(const std::string& path, Call call);

    IFileSystem& files_;
    std::string appDir_;
    FolderView view_;
};
