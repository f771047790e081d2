#include "UpdateRun.h"

#include "CodePage.h"
#include "NamedFiles.h"
#include "PathRules.h"

#include <utility>

namespace {
const char* const TemplateFolder = "Reports";
const char* const TemplatePattern = "*.fr3";
}  // namespace

UpdateRun::UpdateRun(std::string sourceDir, std::string appDir, unsigned codePage, IFileSystem& files,
                     IProgress& progress, UpdateLog& log)
    : sourceDir_(std::move(sourceDir)),
      appDir_(std::move(appDir)),
      codePage_(codePage),
      files_(files),
      progress_(progress),
      log_(log) {}

void UpdateRun::RunUpdate() {
    log_.Start();

    // Built like every other path, so that a source given without a trailing "\" still finds
    // the templates in the folder the copies read from.
    const std::string pattern =
        CombinePath(CombinePath(sourceDir_, TemplateFolder, codePage_), TemplatePattern, codePage_);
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
    std::vector<SourceTemplate> found;
    files_.Enumerate(pattern, [&](const std::string& name, bool isDirectory) { found.push_back({name, isDirectory}); });
    NoteBroughtFiles(found);
    for (const SourceTemplate& file : found) Replace(Step::Template, TemplateFolder, file.name, file.isDirectory);
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(Step::NamedFile, subfolder, name, false);
}

UpdateRun::Item UpdateRun::ItemOf(const std::string& subfolder, const std::string& name) {
    const std::string targetFolder = CombinePath(appDir_, subfolder, codePage_);
    return {CombinePath(CombinePath(sourceDir_, subfolder, codePage_), name, codePage_),
            CombinePath(targetFolder, name, codePage_),
            CombinePath(targetFolder, "_" + name, codePage_),
            name,
            "_" + name,
            InstalledFolder(subfolder)};
}

FolderView& UpdateRun::InstalledFolder(const std::string& subfolder) {
    auto found = installed_.find(subfolder);
    if (found == installed_.end())
        found = installed_
                    .emplace(std::piecewise_construct, std::forward_as_tuple(subfolder),
                             std::forward_as_tuple(files_, CombinePath(appDir_, subfolder, codePage_), codePage_))
                    .first;
    return found->second;
}

void UpdateRun::NoteBroughtFiles(const std::vector<SourceTemplate>& templates) {
    brought_.clear();
    for (const SourceTemplate& file : templates)
        brought_.insert(FoldedName(CombinePath(TemplateFolder, file.name, codePage_), codePage_));
    for (const NamedFile& file : NamedFiles)
        brought_.insert(FoldedName(CombinePath(file.subfolder, file.name, codePage_), codePage_));
}

bool UpdateRun::Brings(const std::string& subfolder, const std::string& name) const {
    return brought_.count(FoldedName(CombinePath(subfolder, name, codePage_), codePage_)) != 0;
}

// The backup's name may be that of a file the new version brings, such as "_x.fr3" beside
// "x.fr3": such a file is never taken for a backup, neither deleted as a stale one nor after the
// copy. A backup left by an earlier run is deleted only while the installed file is there: after
// an interruption between rename and copy, the backup is the only copy of the installed file. It
// also stays when the source lacks the file, whose copy is bound to fail: after an interruption
// during the copy, the installed name holds a partial file and the backup the good one.
void UpdateRun::Replace(Step step, const std::string& subfolder, const std::string& name, bool sourceIsDirectory) {
    const Item item = ItemOf(subfolder, name);
    FolderView& installed = item.installed;
    const bool backupIsBrought = Brings(subfolder, item.backupName);

    progress_.SetTitle(item.source);
    if (step == Step::NamedFile) progress_.Pump();
    log_.Renaming(item.target, item.backup);
    const Entry targetBefore = installed.Find(item.name);
    if (!backupIsBrought && targetBefore == Entry::File && installed.Find(item.backupName) == Entry::File &&
        (step == Step::Template ? !sourceIsDirectory : files_.IsFile(item.source)))
        RemoveForGood(installed, item.backupName, item.backup);
    const bool backupMade =
        targetBefore != Entry::None && Rename(installed, item.name, item.target, item.backupName, item.backup);
    StepAndPump();

    log_.Copying(item.source, item.target);
    // Once the installed name is free, the copy creates the file and refuses to write over one
    // that appeared there since.
    const bool nameFree = backupMade || targetBefore == Entry::None;
    unsigned long error = 0;
    if (nameFree ? files_.CopyNewFile(item.source, item.target, error)
                 : files_.CopyFileOver(item.source, item.target, error)) {
        installed.Set(item.name, Entry::File);
        log_.CopyingOk();
        if ((backupMade || !backupIsBrought) && installed.Find(item.backupName) == Entry::File)
            RemoveForGood(installed, item.backupName, item.backup);
    } else {
        const std::string text = files_.ErrorText(error);
        if (step == Step::NamedFile) {
            log_.CopyFailed(text);
            log_.Renaming(item.backup, item.target);
        } else {
            log_.TemplateCopyFailed(text, item.backup, item.target);
        }
        Undo(item, backupMade, targetBefore, backupIsBrought, nameFree && IFileSystem::IsExistsError(error));
    }
    StepAndPump();
}

// After a failed copy the installed name holds what it held before the step: the installed file
// from its backup, or nothing. A failed copy may leave a partial file, which would otherwise keep
// a full disk full for every later copy; a file that the copy found in its way is not its own.
void UpdateRun::Undo(const Item& item, bool backupMade, Entry targetBefore, bool backupIsBrought, bool copyFoundAFile) {
    FolderView& installed = item.installed;
    installed.Set(item.name, Entry::File);
    if (backupMade || (targetBefore == Entry::None && !copyFoundAFile))
        RemoveForGood(installed, item.name, item.target);
    if (backupMade || (!backupIsBrought && installed.Find(item.backupName) != Entry::None))
        Rename(installed, item.backupName, item.backup, item.name, item.target);
}

bool UpdateRun::Rename(FolderView& folder, const std::string& fromName, const std::string& from,
                       const std::string& toName, const std::string& to) {
    if (!files_.RenameFile(from, to)) return false;
    const Entry moved = folder.Find(fromName);
    folder.Set(toName, moved == Entry::None ? Entry::File : moved);
    folder.Set(fromName, Entry::None);
    return true;
}

// Files installed from read-only media carry the attribute, and so do their backups: a backup
// that stayed for it would block the rename of every later update.
void UpdateRun::RemoveForGood(FolderView& folder, const std::string& name, const std::string& path) {
    if (files_.RemoveFile(path) || (files_.ClearReadOnly(path) && files_.RemoveFile(path)))
        folder.Set(name, Entry::None);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
