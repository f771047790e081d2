#pragma once

#include "FolderView.h"
#include "InstalledFiles.h"
#include "Progress.h"
#include "UpdateLog.h"
#include "system/FileSystem.h"

#include <string>

// Replaces the installation's report templates and named files from the source folder, each one
// protected by a backup beside it that is restored when the copy fails.
class UpdateRun {
public:
    UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log);

    void RunUpdate();
    void ReplaceFile(const std::string& subfolder, const std::string& name);

private:
    using Entry = FolderView::Entry;
    // The two kinds of step differ in the pump after the title and in how a failed copy is logged.
    enum class Kind { Template, NamedFile };

    // What one replacement knows as it goes: its file by its path relative to both folders, the
    // backup's beside it, and what the step found and did.
    struct Step {
        Kind kind;
        RelativePath installed;  // "Reports\a.fr3", "ostrellib.exe"
        RelativePath backup;     // "Reports\_a.fr3"
        RelativePath temporary;  // "Reports\a.fr3.updating": a new file until it is whole
        std::string source;      // the new file's full path
        bool sourceIsShared = false;    // the new version's name reaches more than one file
        IFileSystem::Error sourceFolderUnlisted = 0;  // the error of the listing of the new file's folder
        bool backupIsANewFile = false;  // the backup's name is a file of the new version's own
        Entry installedBefore = Entry::None;
        bool writtenAside = false;  // the new file is whole under the temporary name
        bool backupMade = false;
    };

    Step StepFor(Kind kind, const RelativePath& folder, const IFileSystem::Listed& file);
    void Replace(Step step);
    void RemoveLeftover(const Step& step);
    bool ReachesMoreThanOneEntry(const Step& step);
    IFileSystem::Error MakeRoom(Step& step, IFileSystem::CopySource& newFile);
    IFileSystem::Error Create(Step& step, IFileSystem::CopySource& newFile);
    void Undo(const Step& step, bool renameBack);
    void StepAndPump();

    std::string sourceDir_;
    IFileSystem& files_;  // the new version's side; the installation's is installed_
    IProgress& progress_;
    UpdateLog& log_;
    InstalledFiles installed_;
    FolderView newFiles_;       // every file the run copies in
    FolderView sourceFolders_;  // the named files' folders in the new version, for names they share
};
