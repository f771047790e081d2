#include "UpdateRun.h"

#include "NamedFiles.h"
#include "PathRules.h"
#include "base/ErrorText.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {
const char* const TemplateFolder = "Reports";
const char* const TemplatePattern = "*.fr3";
}  // namespace

UpdateRun::UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log)
    : sourceDir_(std::move(sourceDir)),
      files_(files),
      progress_(progress),
      log_(log),
      installed_(files, std::move(appDir)) {}

void UpdateRun::RunUpdate() {
    log_.Start();

    // Built like every other path, so that a source given without a trailing "\" still finds
    // the templates in the folder the copies read from.
    const std::string pattern = CombinePath(CombinePath(sourceDir_, TemplateFolder), TemplatePattern);
    int templates = 0;
    files_.Enumerate(pattern, [&](const std::string&, bool) {
        ++templates;
        progress_.Pump();
    });

    // The run steps the gauge once now and twice for every file: a maximum of two steps for each
    // file but the last fills it three steps before the end.
    const int files = templates + static_cast<int>(std::size(NamedFiles));
    progress_.SetGaugeMaximum(2 * (files - 1));
    progress_.ShowGauge();
    progress_.Pump();
    StepAndPump();

    const std::string installedTemplates = installed_.PathOf(TemplateFolder) + "\\";
    if (!files_.IsDirectory(installedTemplates)) files_.MakeDirectory(installedTemplates);

    // Every name is known before the first step: whether "_" + a name is a template of its own
    // must not depend on the order of the names.
    std::vector<std::string> names;
    files_.Enumerate(pattern, [&](const std::string& name, bool isDirectory) {
        names.push_back(name);
        brought_.Set(CombinePath(TemplateFolder, name), isDirectory ? Entry::Directory : Entry::File);
    });
    for (const NamedFile& file : NamedFiles) brought_.Set(CombinePath(file.subfolder, file.name), Entry::File);
    for (const std::string& name : names) Replace(StepFor(Kind::Template, TemplateFolder, name));
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(StepFor(Kind::NamedFile, subfolder, name));
}

UpdateRun::Step UpdateRun::StepFor(Kind kind, const std::string& subfolder, const std::string& name) {
    Step step{.kind = kind,
              .relative = CombinePath(subfolder, name),
              .backupRelative = CombinePath(subfolder, "_" + name),
              .source = CombinePath(CombinePath(sourceDir_, subfolder), name)};
    step.backupIsBrought = brought_.Find(step.backupRelative) != Entry::None;
    step.installedBefore = installed_.Find(step.relative);  // the folder is read at its first step
    return step;
}

// The backup's name may be that of a file the new version brings, such as "_x.fr3" beside
// "x.fr3": such a file is never taken for a backup, neither deleted as a stale one nor after the
// copy. A backup left by an earlier run is deleted only while the installed file is there (after
// an interruption between rename and copy, the backup is the only copy of the installed file),
// and only once the copy is under way, its source open and read: after an interruption during
// the copy, the installed name holds a partial file and the backup the good one, and a source
// that cannot be read leaves both as they are.
void UpdateRun::Replace(Step step) {
    const std::string target = installed_.PathOf(step.relative);
    const std::string backup = installed_.PathOf(step.backupRelative);
    progress_.SetTitle(step.source);
    if (step.kind == Kind::NamedFile) progress_.Pump();
    log_.Renaming(target, backup);
    const bool staleBackup = !step.backupIsBrought && step.installedBefore == Entry::File &&
                             installed_.Find(step.backupRelative) == Entry::File;
    bool roomMade = false;
    // Made once, also when the copy is tried again.
    const auto makeRoom = [&] {
        if (!roomMade) {
            roomMade = true;
            if (staleBackup) installed_.RemoveForGood(step.backupRelative);
            // A folder at the installed name is the user's, neither an installed file nor a backup:
            // it stays where it is, and the copy onto it fails.
            step.backupMade =
                step.installedBefore == Entry::File && installed_.Rename(step.relative, step.backupRelative);
#if defined(OSTREL_MUTANT_BACKUP_DELETED_AT_ONCE)  // mutant: the backup deleted as soon as it is made
            if (step.backupMade) installed_.RemoveForGood(step.backupRelative);
#endif
            StepAndPump();
            log_.Copying(step.source, target);
            // Once the installed name is free, the copy creates the file and refuses to write over
            // one that appeared there since.
            step.nameFree = step.backupMade || step.installedBefore == Entry::None;
        }
        return step.nameFree ? IFileSystem::Existing::Fail : IFileSystem::Existing::Replace;
    };
    // Without a stale backup the room is made before the copy, as the design orders it; with
    // one, only once the copy has its source open and read.
    if (!staleBackup) makeRoom();
    unsigned long error = 0;
    const bool copied = installed_.Copy(step.source, step.relative, makeRoom, error);
    if (!roomMade) {
        StepAndPump();
        log_.Copying(step.source, target);
    }
    if (copied) {
        log_.CopyingOk();
        if ((step.backupMade || !step.backupIsBrought) && installed_.Find(step.backupRelative) == Entry::File)
            installed_.RemoveForGood(step.backupRelative);
    } else {
        const std::string text = ErrorTextOf(error);
        if (step.kind == Kind::NamedFile) {
            log_.CopyFailed(text);
            log_.Renaming(backup, target);
        } else {
            log_.TemplateCopyFailed(text, backup, target);
        }
        Undo(step, step.nameFree && IFileSystem::IsExistsError(error));
    }
    StepAndPump();
}

// After a failed copy the installed name holds what it held before the step: the copy has taken
// back the file it created, and the installed file comes back from its backup. A file that the
// copy found in its way is not the step's: it stays, and the backup stays beside it under its
// own name. A folder is never a backup.
void UpdateRun::Undo(const Step& step, bool copyFoundAFile) {
    if (copyFoundAFile) return;
#if defined(OSTREL_MUTANT_FOLDER_TAKEN_FOR_BACKUP)  // mutant: a folder "_X" taken for a backup
    if (step.backupMade || (!step.backupIsBrought && installed_.Find(step.backupRelative) != Entry::None))
#else
    if (step.backupMade || (!step.backupIsBrought && installed_.Find(step.backupRelative) == Entry::File))
#endif
        installed_.Rename(step.backupRelative, step.relative);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
