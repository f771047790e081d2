#pragma once

#include "FolderView.h"
#include "InstalledFiles.h"
#include "Progress.h"
#include "StepPlan.h"
#include "TemporaryNames.h"
#include "UpdateLog.h"
#include "system/FileSystem.h"

#include <array>
#include <memory>
#include <string>

// Replaces the installation's report templates and named files from the source folder, each one
// protected by a backup beside it that is restored when the copy fails.
class UpdateRun {
public:
    // How a step's facts give its plan: PlanStep, or another for tests to see what a change of
    // it breaks.
    using Planner = StepPlan (*)(const StepFacts& facts);

    UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log,
              Planner planner = PlanStep);

    void RunUpdate();
    void ReplaceFile(const std::string& subfolder, const std::string& name);

private:
    using Entry = FolderView::Entry;
    // The two kinds of step differ in the pump after the title and in how a failed copy is logged.
    enum class Kind { Template, NamedFile };

    // One replacement: its file by its path relative to both folders, the backup's and the
    // temporary one beside it, and what it knows of the new version's folder.
    struct Step {
        Kind kind = Kind::Template;
        RelativePath installed;  // "Reports\a.fr3", "ostrellib.exe"
        RelativePath backup;     // "Reports\_a.fr3"
        std::array<RelativePath, TemporaryNameCount> temporaries;
        RelativePath temporary;                       // the first of them that is free, once the step has looked
        std::string source;                           // the new file's full path
        bool sourceIsShared = false;                  // the new version's name reaches more than one file
        IFileSystem::Error sourceFolderUnlisted = 0;  // the error of the listing of the new file's folder
    };
    // What a step has done, for taking it back.
    struct Done {
        bool backupMade = false;
        bool writtenAside = false;  // the new file is under the temporary name
        bool nameTaken = false;     // something took the installed name since the listing
    };

    Step StepFor(Kind kind, const RelativePath& folder, const IFileSystem::Listed& file);
    void Replace(Step step);
    StepFacts Look(Step& step, std::unique_ptr<IFileSystem::CopySource>& newFile);
    bool ChooseTemporary(Step& step);
    IFileSystem::Error CopyIn(const Step& step, const StepPlan& plan, IFileSystem::CopySource& newFile, Done& done);
    std::string ReasonOf(IFileSystem::Error error, const Step& step);
    void Undo(const Step& step, const StepPlan& plan, const Done& done, IFileSystem::Error error);
    void RemoveLeftovers(const RelativePath& folder);
    bool ReachesMoreThanOneEntry(const Step& step);
    void StepAndPump();

    std::string sourceDir_;
    IFileSystem& files_;  // the new version's side; the installation's is installed_
    IProgress& progress_;
    UpdateLog& log_;
    Planner planner_;
    InstalledFiles installed_;
    FolderView newFiles_;       // every file the run copies in
    FolderView sourceFolders_;  // the named files' folders in the new version, for names they share
};
