#pragma once

#include "FileSystem.h"
#include "FolderView.h"
#include "Progress.h"
#include "UpdateLog.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Replaces the installation's report templates and named files from the source folder, each one
// protected by a backup beside it that is restored when the copy fails.
class UpdateRun {
public:
    UpdateRun(std::string sourceDir, std::string appDir, unsigned codePage, IFileSystem& files, IProgress& progress,
              UpdateLog& log);

    void RunUpdate();
    void ReplaceFile(const std::string& subfolder, const std::string& name);

private:
    // The two kinds of step differ in the pump after the title and in how a failed copy is logged.
    enum class Step { Template, NamedFile };
    using Entry = FolderView::Entry;

    // One replacement: the paths, and the names in the installed folder's view.
    struct Item {
        std::string source, target, backup;
        std::string name, backupName;
        FolderView& installed;
    };
    struct SourceTemplate {
        std::string name;
        bool isDirectory;
    };

    Item ItemOf(const std::string& subfolder, const std::string& name);
    FolderView& InstalledFolder(const std::string& subfolder);
    void NoteBroughtFiles(const std::vector<SourceTemplate>& templates);
    bool Brings(const std::string& subfolder, const std::string& name) const;
    void Replace(Step step, const std::string& subfolder, const std::string& name, bool sourceIsDirectory);
    void Undo(const Item& item, bool backupMade, Entry targetBefore, bool backupIsBrought, bool copyFoundAFile);
    bool Rename(FolderView& folder, const std::string& fromName, const std::string& from, const std::string& toName,
                const std::string& to);
    void RemoveForGood(FolderView& folder, const std::string& name, const std::string& path);
    void StepAndPump();

    std::string sourceDir_;
    std::string appDir_;
    unsigned codePage_;
    IFileSystem& files_;
    IProgress& progress_;
    UpdateLog& log_;
    // Every file the run copies in, as a path relative to the installation, letter case folded.
    std::set<std::wstring> brought_;
    std::map<std::string, FolderView> installed_;  // by subfolder, each read at its first step
};
