#include "UpdateRun.h"

#include "ErrorText.h"
#include "NamedFiles.h"
#include "PathRules.h"

#include <algorithm>
#include <utility>

namespace {
const char* const TemplateFolder = "Reports";
const char* const TemplatePattern = "*.fr3";
}  // namespace

UpdateRun::UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log)
    : sourceDir_(std::move(sourceDir)), appDir_(std::move(appDir)), files_(files), progress_(progress), log_(log) {}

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

    progress_.SetGaugeMaximum(2 * (templates + 7));
    progress_.ShowGauge();
    progress_.Pump();
    StepAndPump();

    const std::string installedTemplates = appDir_ + TemplateFolder + "\\";
    if (!files_.IsDirectory(installedTemplates)) files_.MakeDirectory(installedTemplates);

    // Every name is known before the first step: whether "_" + a name is a template of its own
    // must not depend on the order of the names.
    std::vector<std::string> names;
    files_.Enumerate(pattern, [&](const std::string& name, bool isDirectory) {
        names.push_back(name);
        brought_.Set(CombinePath(TemplateFolder, name), isDirectory ? Entry::Directory : Entry::File);
    });
    for (const NamedFile& file : NamedFiles) brought_.Set(CombinePath(file.subfolder, file.name), Entry::File);
    for (const std::string& name : names) Replace(Step::Template, TemplateFolder, name);
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(Step::NamedFile, subfolder, name);
}

UpdateRun::Item UpdateRun::ItemOf(const std::string& subfolder, const std::string& name) {
    const std::string targetFolder = CombinePath(appDir_, subfolder);
    if (std::find(foldersRead_.begin(), foldersRead_.end(), subfolder) == foldersRead_.end()) {
        installed_.Read(files_, appDir_, subfolder);
        foldersRead_.push_back(subfolder);
    }
    return {CombinePath(CombinePath(sourceDir_, subfolder), name), CombinePath(targetFolder, name),
            CombinePath(targetFolder, "_" + name), CombinePath(subfolder, name), CombinePath(subfolder, "_" + name)};
}

// The backup's name may be that of a file the new version brings, such as "_x.fr3" beside
// "x.fr3": such a file is never taken for a backup, neither deleted as a stale one nor after the
// copy. A backup left by an earlier run is deleted only while the installed file is there: after
// an interruption between rename and copy, the backup is the only copy of the installed file. It
// also stays when the source lacks the file, whose copy is bound to fail: after an interruption
// during the copy, the installed name holds a partial file and the backup the good one.
void UpdateRun::Replace(Step step, const std::string& subfolder, const std::string& name) {
    const Item item = ItemOf(subfolder, name);
    const bool backupIsBrought = brought_.Find(item.backupName) != Entry::None;

    progress_.SetTitle(item.source);
    if (step == Step::NamedFile) progress_.Pump();
    log_.Renaming(item.target, item.backup);
    const Entry targetBefore = installed_.Find(item.name);
    if (!backupIsBrought && targetBefore == Entry::File && installed_.Find(item.backupName) == Entry::File &&
        (step == Step::Template ? brought_.Find(item.name) == Entry::File : files_.IsFile(item.source)))
        RemoveForGood(item.backupName, item.backup);
    const bool backupMade = targetBefore != Entry::None && Rename(item.name, item.target, item.backupName, item.backup);
    StepAndPump();

    log_.Copying(item.source, item.target);
    // Once the installed name is free, the copy creates the file and refuses to write over one
    // that appeared there since.
    const bool nameFree = backupMade || targetBefore == Entry::None;
    unsigned long error = 0;
    if (files_.Copy(item.source, item.target, nameFree ? IFileSystem::Existing::Fail : IFileSystem::Existing::Replace,
                    error)) {
        installed_.Set(item.name, Entry::File);
        log_.CopyingOk();
        if ((backupMade || !backupIsBrought) && installed_.Find(item.backupName) == Entry::File)
            RemoveForGood(item.backupName, item.backup);
    } else {
        const std::string text = ErrorTextOf(error);
        if (step == Step::NamedFile) {
            log_.CopyFailed(text);
            log_.Renaming(item.backup, item.target);
        } else {
            log_.TemplateCopyFailed(text, item.backup, item.target);
        }
        Undo(item, backupMade, backupIsBrought, nameFree && IFileSystem::IsExistsError(error));
    }
    StepAndPump();
}

// After a failed copy the installed name holds what it held before the step: the copy has taken
// back the file it created, and the installed file comes back from its backup. A file that the
// copy found in its way is not the step's: it stays, and the backup stays beside it under its
// own name. A folder is never a backup.
void UpdateRun::Undo(const Item& item, bool backupMade, bool backupIsBrought, bool copyFoundAFile) {
    if (copyFoundAFile) {
        installed_.Set(item.name, Entry::File);
        return;
    }
    if (backupMade || (!backupIsBrought && installed_.Find(item.backupName) == Entry::File))
        Rename(item.backupName, item.backup, item.name, item.target);
}

bool UpdateRun::Rename(const std::string& fromName, const std::string& from, const std::string& toName,
                       const std::string& to) {
    if (!files_.RenameFile(from, to)) return false;
    const Entry moved = installed_.Find(fromName);
    installed_.Set(toName, moved == Entry::None ? Entry::File : moved);
    installed_.Set(fromName, Entry::None);
    return true;
}

// Files installed from read-only media carry the attribute, and so do their backups: a backup
// that stayed for it would block the rename of every later update.
void UpdateRun::RemoveForGood(const std::string& name, const std::string& path) {
    if (files_.RemoveFile(path) || (files_.ClearReadOnly(path) && files_.RemoveFile(path)))
        installed_.Set(name, Entry::None);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
