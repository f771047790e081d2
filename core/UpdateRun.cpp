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
    files_.Enumerate(pattern, [&](const std::string&) {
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
    files_.Enumerate(pattern, [&](const std::string& name) { names.push_back(name); });
    NoteBroughtFiles(names);
    for (const std::string& name : names) Replace(Step::Template, TemplateFolder, name);
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(Step::NamedFile, subfolder, name);
}

UpdateRun::ItemPaths UpdateRun::PathsOf(const std::string& subfolder, const std::string& name) const {
    const std::string targetFolder = CombinePath(appDir_, subfolder, codePage_);
    return {CombinePath(CombinePath(sourceDir_, subfolder, codePage_), name, codePage_),
            CombinePath(targetFolder, name, codePage_), CombinePath(targetFolder, "_" + name, codePage_)};
}

void UpdateRun::NoteBroughtFiles(const std::vector<std::string>& templates) {
    brought_.clear();
    for (const std::string& name : templates)
        brought_.insert(FoldedName(CombinePath(TemplateFolder, name, codePage_), codePage_));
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
void UpdateRun::Replace(Step step, const std::string& subfolder, const std::string& name) {
    const ItemPaths item = PathsOf(subfolder, name);
    const bool backupIsBrought = Brings(subfolder, "_" + name);

    progress_.SetTitle(item.source);
    if (step == Step::NamedFile) progress_.Pump();
    log_.Renaming(item.target, item.backup);
    const bool targetInstalled = files_.IsFile(item.target);
    if (!backupIsBrought && targetInstalled && files_.IsFile(item.backup) && files_.IsFile(item.source))
        RemoveForGood(item.backup);
    const bool backupMade = files_.RenameFile(item.target, item.backup);
    StepAndPump();

    log_.Copying(item.source, item.target);
    unsigned long error = 0;
    if (files_.CopyFileOver(item.source, item.target, error)) {
        log_.CopyingOk();
        if (backupMade || !backupIsBrought) RemoveForGood(item.backup);
    } else {
        const std::string text = files_.ErrorText(error);
        if (step == Step::NamedFile) {
            log_.CopyFailed(text);
            log_.Renaming(item.backup, item.target);
        } else {
            log_.TemplateCopyFailed(text, item.backup, item.target);
        }
        Undo(item, backupMade, targetInstalled, backupIsBrought);
    }
    StepAndPump();
}

// After a failed copy the installed name holds what it held before the step: the installed file
// from its backup, or nothing. A failed copy may leave a partial file, which would otherwise keep
// a full disk full for every later copy.
void UpdateRun::Undo(const ItemPaths& item, bool backupMade, bool targetInstalled, bool backupIsBrought) {
    if (backupMade || !targetInstalled) RemoveForGood(item.target);
    if (backupMade || !backupIsBrought) files_.RenameFile(item.backup, item.target);
}

// Files installed from read-only media carry the attribute, and so do their backups: a backup
// that stayed for it would block the rename of every later update.
void UpdateRun::RemoveForGood(const std::string& path) {
    if (!files_.RemoveFile(path) && files_.ClearReadOnly(path)) files_.RemoveFile(path);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
