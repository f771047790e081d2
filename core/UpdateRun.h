#pragma once

#include "FolderView.h"
#include "Progress.h"
#include "UpdateLog.h"
#include "system/FileSystem.h"

#include <string>
#include <vector>

// Replaces the installation's report templates and named files from the source folder, each one
// protected by a backup beside it that is restored when the copy fails.
class UpdateRun {
public:
    UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log);

    void RunUpdate();
    void ReplaceFile(const std::string& subfolder, const std::string& name);

private:
    // The two kinds of step differ in the pump after the title and in how a failed copy is logged.
    enum class Step { Template, NamedFile };
    using Entry = FolderView::Entry;

    // One replacement: the paths, and the target's and the backup's paths in the views.
    struct Item {
        std::string source, target, backup;
        std::string name, backupName;
    };

    Item ItemOf(const std::string& subfolder, const std::string& name);
    void Replace(Step step, const std::string& subfolder, const std::string& name);
    void Undo(const Item& item, bool backupMade, bool backupIsBrought, bool copyFoundAFile);
    bool Rename(const std::string& fromName, const std::string& from, const std::string& toName, const std::string& to);
    void RemoveForGood(const std::string& name, const std::string& path);
    void StepAndPump();

    std::string sourceDir_;
    std::string appDir_;
    IFileSystem& files_;
    IProgress& progress_;
    UpdateLog& log_;
    FolderView installed_;                  // the installation's entries, each folder read at its first step
    std::vector<std::string> foldersRead_;  // subfolders, as the steps name them
    FolderView brought_;                    // every file the run copies in
};
