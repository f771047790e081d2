#include "UpdateRun.h"

#include "NamedFiles.h"
#include "PathRules.h"
#include "RunFolders.h"
#include "base/ErrorText.h"
#include "system/CodePage.h"

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {
const char* const TemplatePattern = "*.fr3";

// A fixed name, its key folded once.
IFileSystem::Listed Named(const std::string& name) { return {.name = name, .key = FoldedName(name)}; }
RelativePath Folder(const std::string& subfolder) { return {subfolder, FoldedName(subfolder)}; }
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
    files_.Enumerate(pattern, [&](const IFileSystem::Listed&) {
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
    const RelativePath templateFolder = Folder(TemplateFolder);
    std::vector<IFileSystem::Listed> names;
    files_.Enumerate(pattern, [&](const IFileSystem::Listed& entry) {
        names.push_back(entry);
        newFiles_.Set(InFolder(templateFolder, entry), entry.isDirectory ? Entry::Directory : Entry::File);
    });
    for (const NamedFile& file : NamedFiles) newFiles_.Set(InFolder(Folder(file.subfolder), Named(file.name)), Entry::File);
    for (const IFileSystem::Listed& name : names) Replace(StepFor(Kind::Template, templateFolder, name));
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(StepFor(Kind::NamedFile, Folder(subfolder), Named(name)));
}

UpdateRun::Step UpdateRun::StepFor(Kind kind, const RelativePath& folder, const IFileSystem::Listed& file) {
    return {.kind = kind,
            .installed = InFolder(folder, file),
            .backup = InFolder(folder, {.name = "_" + file.name, .key = "_" + file.key}),
            .source = CombinePath(CombinePath(sourceDir_, folder.path), file.name)};
}

// The backup's name may be that of a file the new version brings, such as "_x.fr3" beside
// "x.fr3": such a file is never taken for a backup, neither deleted as a stale one nor after the
// copy. A backup left by an earlier run is deleted only once the new file is open and its first
// block read: after an interruption during the copy, the installed name holds a partial file and
// the backup the good one, and a source that cannot be read leaves both as they are.
void UpdateRun::Replace(Step step) {
    const std::string target = installed_.PathOf(step.installed.path);
    const std::string backup = installed_.PathOf(step.backup.path);
    step.installedBefore = installed_.Find(step.installed);  // the folder is read at its first step
    step.backupIsANewFile = newFiles_.Find(step.backup) != Entry::None;
    progress_.SetTitle(step.source);
    if (step.kind == Kind::NamedFile) progress_.Pump();
    log_.Renaming(target, backup);

    std::unique_ptr<IFileSystem::CopySource> newFile;
    const IFileSystem::Error openError = files_.OpenCopySource(step.source, newFile);
    if (openError == 0) {
        if (HasStaleBackup(step)) installed_.Remove(step.backup);
        // A folder at the installed name is the user's, neither an installed file nor a backup:
        // it stays where it is, and the copy onto it fails.
        step.backupMade = step.installedBefore == Entry::File && installed_.Rename(step.installed, step.backup) == 0;
#if defined(OSTREL_MUTANT_BACKUP_DELETED_AT_ONCE)  // mutant: the backup deleted as soon as it is made
        if (step.backupMade) installed_.Remove(step.backup);
#endif
    }
    StepAndPump();
    log_.Copying(step.source, target);

    // Once the installed name is free, the copy creates the file and refuses to write over one
    // that appeared there since.
    const IFileSystem::Existing existing = step.backupMade || step.installedBefore == Entry::None
                                               ? IFileSystem::Existing::Fail
                                               : IFileSystem::Existing::Replace;
    const IFileSystem::Error error = openError ? openError : installed_.Write(*newFile, step.installed, existing);
    if (error == 0) {
        log_.CopyingOk();
        if ((step.backupMade || !step.backupIsANewFile) && installed_.Find(step.backup) == Entry::File)
            installed_.Remove(step.backup);
    } else {
        const std::string text = ErrorTextOf(error);
        if (step.kind == Kind::NamedFile) {
            log_.CopyFailed(text);
            log_.Renaming(backup, target);
        } else {
            log_.TemplateCopyFailed(text, backup, target);
        }
        Undo(step, openError == 0 && existing == IFileSystem::Existing::Fail && IFileSystem::IsExistsError(error));
    }
    StepAndPump();
}

// A file at the backup's name beside the installed file, and not one the new version brings.
bool UpdateRun::HasStaleBackup(const Step& step) {
    return !step.backupIsANewFile && step.installedBefore == Entry::File && installed_.Find(step.backup) == Entry::File;
}

// After a failed copy the installed name holds what it held before the step: the copy has taken
// back the file it created, and the installed file comes back from its backup. A file that the
// copy found in its way is not the step's: it stays, and the backup stays beside it under its
// own name. A folder is never a backup.
void UpdateRun::Undo(const Step& step, bool copyFoundAFile) {
    if (copyFoundAFile) return;
#if defined(OSTREL_MUTANT_FOLDER_TAKEN_FOR_BACKUP)  // mutant: a folder "_X" taken for a backup
    if (step.backupMade || (!step.backupIsANewFile && installed_.Find(step.backup) != Entry::None))
#else
    if (step.backupMade || (!step.backupIsANewFile && installed_.Find(step.backup) == Entry::File))
#endif
        installed_.Rename(step.backup, step.installed);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
