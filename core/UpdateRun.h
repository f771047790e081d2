#pragma once

#include "FileSystem.h"
#include "Progress.h"
#include "UpdateLog.h"

#include <string>

// Replaces the installation's report templates and named files from the source folder, each one
// protected by a backup beside it that is restored when the copy fails.
class UpdateRun {
public:
    UpdateRun(std::string sourceDir, std::string appDir, unsigned codePage, IFileSystem& files, IProgress& progress,
              UpdateLog& log);

    void RunUpdate();
    void ReplaceFile(const std::string& subfolder, const std::string& name);

private:
    struct ItemPaths {
        std::string source, target, backup;
    };
    ItemPaths PathsOf(const std::string& subfolder, const std::string& name) const;
    void ReplaceTemplate(const std::string& name);
    void Replace(const ItemPaths& item, bool namedFile);
    bool MoveToBackup(const ItemPaths& item);
    void RestoreBackup(const ItemPaths& item, bool backupMade);
    void StepAndPump();

    std::string sourceDir_;
    std::string appDir_;
    unsigned codePage_;
    IFileSystem& files_;
    IProgress& progress_;
    UpdateLog& log_;
};
