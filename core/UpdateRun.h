#pragma once

#include "FileSystem.h"
#include "Progress.h"
#include "UpdateLog.h"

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

    struct ItemPaths {
        std::string source, target, backup;
    };
    ItemPaths PathsOf(const std::string& subfolder, const std::string& name) const;
    void NoteBroughtFiles(const std::vector<std::string>& templates);
    bool Brings(const std::string& subfolder, const std::string& name) const;
    void Replace(Step step, const std::string& subfolder, const std::string& name);
    void Undo(const ItemPaths& item, bool backupMade, bool targetInstalled, bool backupIsBrought);
    void RemoveForGood(const std::string& path);
    void StepAndPump();

    std::string sourceDir_;
    std::string appDir_;
    unsigned codePage_;
    IFileSystem& files_;
    IProgress& progress_;
    UpdateLog& log_;
    // Every file the run copies in, as a path relative to the installation, letter case folded.
    std::set<std::wstring> brought_;
};
