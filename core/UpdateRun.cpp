#include "UpdateRun.h"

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

    files_.Enumerate(pattern, [&](const std::string& name) { ReplaceTemplate(name); });
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

UpdateRun::ItemPaths UpdateRun::PathsOf(const std::string& subfolder, const std::string& name) const {
    const std::string targetFolder = CombinePath(appDir_, subfolder, codePage_);
    return {CombinePath(CombinePath(sourceDir_, subfolder, codePage_), name, codePage_),
            CombinePath(targetFolder, name, codePage_), CombinePath(targetFolder, "_" + name, codePage_)};
}

void UpdateRun::ReplaceTemplate(const std::string& name) { Replace(PathsOf(TemplateFolder, name), false); }

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    Replace(PathsOf(subfolder, name), true);
}

// The template step and the named-file step differ only in the pump after the title and in how
// a failed copy is logged.
void UpdateRun::Replace(const ItemPaths& item, bool namedFile) {
    progress_.SetTitle(item.source);
    if (namedFile) progress_.Pump();
    log_.Renaming(item.target, item.backup);
    const bool backupMade = MoveToBackup(item);
    StepAndPump();

    log_.Copying(item.source, item.target);
    unsigned long error = 0;
    if (files_.CopyFileOver(item.source, item.target, error)) {
        log_.CopyingOk();
        files_.RemoveFile(item.backup);
    } else if (namedFile) {
        log_.CopyFailed(files_.ErrorText(error));
        log_.Renaming(item.backup, item.target);
        RestoreBackup(item, backupMade);
    } else {
        log_.TemplateCopyFailed(files_.ErrorText(error), item.backup, item.target);
        RestoreBackup(item, backupMade);
    }
    StepAndPump();
}

// A backup left by an earlier run is deleted only while the installed file is there: after an
// interruption between rename and copy, the backup is the only copy of the installed file. It
// also stays when the source lacks the file, whose copy is bound to fail: after an interruption
// during the copy, the installed name holds a partial file and the backup the good one.
bool UpdateRun::MoveToBackup(const ItemPaths& item) {
    if (files_.IsFile(item.backup) && files_.IsFile(item.target) && files_.IsFile(item.source))
        files_.RemoveFile(item.backup);
    return files_.RenameFile(item.target, item.backup);
}

// A failed copy may leave a partial file at the installed name; it goes before the backup
// returns. Without a backup of our own, the installed name still holds the installed file.
void UpdateRun::RestoreBackup(const ItemPaths& item, bool backupMade) {
    if (backupMade) files_.RemoveFile(item.target);
    files_.RenameFile(item.backup, item.target);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
