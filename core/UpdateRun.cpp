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

// Where a new file is written until it is whole, where no file is installed under its name or
// beside a stale backup: a name that is no template (it does not end in ".fr3") and no named
// file. A run cut short leaves it; the next step of the name deletes it before it opens the new
// file.
const char* const TemporarySuffix = ".updating";

// The run's own reasons for a step that writes nothing, beside the system's codes (an
// application's codes have bit 29 set, which no system code has).
constexpr IFileSystem::Error BackupNameIsANewFile = 0x20000101;
constexpr IFileSystem::Error NameReachesMoreThanOneEntry = 0x20000102;

std::string ReasonOf(IFileSystem::Error error) {
    switch (error) {
        case IFileSystem::SourceChanged: return "The new file changed while it was copied";
        case BackupNameIsANewFile: return "The new version has a file of the backup's name";
        case NameReachesMoreThanOneEntry: return "More than one file of the folder answers to this name";
        default: return ErrorTextOf(error);
    }
}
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
    // A name listed twice (two names that differ only in letter case, or that the system shows
    // alike) is one step.
    std::vector<IFileSystem::Listed> names;
    files_.Enumerate(pattern, [&](const IFileSystem::Listed& entry) {
        const RelativePath path = InFolder(templateFolder, entry);
        if (newFiles_.Find(path) == Entry::None) names.push_back(entry);
        newFiles_.Add(path, entry.isDirectory ? Entry::Directory : Entry::File);
    });
    for (const NamedFile& file : NamedFiles)
        newFiles_.Set(InFolder(Folder(file.subfolder), Named(file.name)), Entry::File);
    for (const IFileSystem::Listed& name : names) Replace(StepFor(Kind::Template, templateFolder, name));
    for (const NamedFile& file : NamedFiles) ReplaceFile(file.subfolder, file.name);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    const RelativePath folder = Folder(subfolder);
    const IFileSystem::Error listing = sourceFolders_.ReadOnce(files_, sourceDir_, folder);
    Step step = StepFor(Kind::NamedFile, folder, Named(name));
    step.sourceIsShared = sourceFolders_.IsShared(step.installed);
    step.sourceFolderUnlisted = listing;
    Replace(std::move(step));
}

UpdateRun::Step UpdateRun::StepFor(Kind kind, const RelativePath& folder, const IFileSystem::Listed& file) {
    return {.kind = kind,
            .installed = InFolder(folder, file),
            .backup = InFolder(folder, {.name = "_" + file.name, .key = "_" + file.key}),
            .temporary =
                InFolder(folder, {.name = file.name + TemporarySuffix, .key = file.key + FoldedName(TemporarySuffix)}),
            .source = CombinePath(CombinePath(sourceDir_, folder.path), file.name),
            .sourceIsShared = newFiles_.IsShared(InFolder(folder, file))};
}

// Each step writes nothing over an installed file that it could not move to its backup, and
// leaves every name as it found it when the copy fails.
void UpdateRun::Replace(Step step) {
    const std::string target = installed_.PathOf(step.installed.path);
    const std::string backup = installed_.PathOf(step.backup.path);
    step.installedBefore = installed_.Find(step.installed);  // the folder is read at its first step
    step.backupIsANewFile = newFiles_.Find(step.backup) != Entry::None;
    progress_.SetTitle(step.source);
    if (step.kind == Kind::NamedFile) progress_.Pump();
    log_.Renaming(target, backup);

    // A new file that a run cut short left under the temporary name goes first, whatever becomes
    // of this step: the installed name and the backup still hold what they held.
    std::unique_ptr<IFileSystem::CopySource> newFile;
#if !defined(OSTREL_MUTANT_LEFTOVER_KEPT_WITHOUT_SOURCE)  // mutant: a cut's leftover taken away only once the new file is open
    RemoveLeftover(step);
#endif
    IFileSystem::Error error =
        ReachesMoreThanOneEntry(step) ? NameReachesMoreThanOneEntry : files_.OpenCopySource(step.source, newFile);
#if defined(OSTREL_MUTANT_LEFTOVER_KEPT_WITHOUT_SOURCE)
    if (error == 0) RemoveLeftover(step);
#endif
    // Where the new version's folder could not be listed, the step cannot tell whether the new
    // file's name reaches another entry too.
#if !defined(OSTREL_MUTANT_UNLISTED_SOURCE_TAKEN_AS_SINGLE)  // mutant: a name in a folder that could not be listed taken as one
    if (error == 0) error = step.sourceFolderUnlisted;
#endif
    if (error == 0) error = MakeRoom(step, *newFile);
#if defined(OSTREL_MUTANT_IN_PLACE_WITHOUT_BACKUP)  // mutant: a file that could not be moved aside written over in place
    if (error != 0 && newFile && !step.writtenAside) error = 0;
#endif
    StepAndPump();
    log_.Copying(step.source, target);

    // Once the installed name is free, the copy creates the file and refuses to write over one
    // that appeared there since. Only a folder of the user's at the name is written "over": the
    // copy onto it fails, and it stays.
    const IFileSystem::Existing existing = step.backupMade || step.installedBefore == Entry::None
                                               ? IFileSystem::Existing::Fail
                                               : IFileSystem::Existing::Replace;
    const bool roomMade = error == 0;
    if (roomMade) {
        if (step.writtenAside)
            error = installed_.MoveOver(step.temporary, step.installed);
        else if (step.installedBefore == Entry::None)
            error = Create(step, *newFile);
        else
            error = installed_.Write(*newFile, step.installed, existing);
    }
    if (error == 0) {
        log_.CopyingOk();
        if ((step.backupMade || !step.backupIsANewFile) && installed_.Find(step.backup) == Entry::File)
            installed_.Remove(step.backup);
    } else {
        // A file that the copy found in its way is not the step's: it stays, and the backup stays
        // beside it. A backup left by a run cut short before its copy comes back when nothing is
        // at the installed name. A folder is never a backup.
        const bool foundAFile = roomMade && IFileSystem::IsExistsError(error) &&
                                (step.writtenAside || existing == IFileSystem::Existing::Fail);
#if defined(OSTREL_MUTANT_FOLDER_TAKEN_FOR_BACKUP)  // mutant: a folder "_X" taken for a backup
        const Entry backupEntry = installed_.Find(step.backup) == Entry::None ? Entry::None : Entry::File;
#else
        const Entry backupEntry = installed_.Find(step.backup);
#endif
        const bool renameBack =
            !foundAFile && (step.backupMade || (step.installedBefore == Entry::None && !step.backupIsANewFile &&
                                                backupEntry == Entry::File && !ReachesMoreThanOneEntry(step)));
        const std::string reason = ReasonOf(error);
        if (step.kind == Kind::NamedFile) {
            log_.CopyFailed(reason);
            if (renameBack) log_.Renaming(backup, target);
        } else if (renameBack) {
            log_.TemplateCopyFailed(reason, backup, target);
        } else {
            log_.CopyFailed(reason);
        }
        Undo(step, renameBack);
    }
    StepAndPump();
}

// Deletes what a run cut short left under the temporary name, unless that name itself reaches
// more than one entry: what the step's other names reach does not matter to it.
void UpdateRun::RemoveLeftover(const Step& step) {
#if defined(OSTREL_MUTANT_LEFTOVER_KEPT_BESIDE_TWINS)  // mutant: a cut's leftover kept where the step's names reach two entries
    if (ReachesMoreThanOneEntry(step)) return;
#endif
    if (!installed_.IsShared(step.temporary) && installed_.Find(step.temporary) == Entry::File)
        installed_.Remove(step.temporary);
}

// A name through which the step would rename, copy or delete more than one file.
bool UpdateRun::ReachesMoreThanOneEntry(const Step& step) {
#if defined(OSTREL_MUTANT_TWIN_NAMES_IGNORED)  // mutant: names that reach more than one file taken as one
    return false;
#endif
    return step.sourceIsShared || installed_.IsShared(step.installed) || installed_.IsShared(step.backup) ||
           installed_.IsShared(step.temporary);
}

// Moves an installed file to its backup, where it can be made: not at a name the new version
// brings, and never by writing over the file in place. Beside a backup that an earlier run left,
// the installed file stays where it is: cut short during its copy, that run left the good file in
// the backup and a partial one at the installed name. The new file is written whole and onto the
// disk under the temporary name, and moved over the installed one in a single step; the stale
// backup goes only after that.
IFileSystem::Error UpdateRun::MakeRoom(Step& step, IFileSystem::CopySource& newFile) {
    if (step.installedBefore != Entry::File) return 0;
#if !defined(OSTREL_MUTANT_BACKUP_AT_NEW_VERSIONS_NAME)  // mutant: a backup made at a name the new version brings
    if (step.backupIsANewFile) return BackupNameIsANewFile;
#endif
    if (!step.backupIsANewFile && installed_.Find(step.backup) == Entry::File) {
#if defined(OSTREL_MUTANT_STALE_BACKUP_DELETED_FIRST)  // mutant: a stale backup deleted before the new file is whole
        if (const IFileSystem::Error error = installed_.Remove(step.backup)) return error;
#endif
        if (const IFileSystem::Error error = installed_.Write(newFile, step.temporary, IFileSystem::Existing::Fail))
            return error;
        step.writtenAside = true;
        return 0;
    }
    if (const IFileSystem::Error error = installed_.Rename(step.installed, step.backup)) return error;
    step.backupMade = true;
#if defined(OSTREL_MUTANT_BACKUP_DELETED_AT_ONCE)  // mutant: the backup deleted as soon as it is made
    installed_.Remove(step.backup);
#endif
    return 0;
}

// A new file takes its name only whole: it is written under the temporary name and renamed,
// since a part of it that a cut left under its own name would look like an installed file to
// every later step, which may find no way to move it aside. Where the rename cannot be made, the
// step writes nothing at the name, as for an installed file that cannot be moved aside, and Undo
// takes the temporary file away.
IFileSystem::Error UpdateRun::Create(Step& step, IFileSystem::CopySource& newFile) {
#if defined(OSTREL_MUTANT_NEW_FILE_WRITTEN_AT_ITS_NAME)  // mutant: a new file written at its name at once
    return installed_.Write(newFile, step.installed, IFileSystem::Existing::Fail);
#else
    if (const IFileSystem::Error error = installed_.Write(newFile, step.temporary, IFileSystem::Existing::Fail))
        return error;
    step.writtenAside = true;
    return installed_.Rename(step.temporary, step.installed);
#endif
}

// After a failed step the installed name holds what it held before: the copy has taken back the
// file it created, the new file under the temporary name goes, and the installed file comes back
// from its backup.
void UpdateRun::Undo(const Step& step, bool renameBack) {
    if (step.writtenAside) installed_.Remove(step.temporary);
    if (renameBack) installed_.Rename(step.backup, step.installed);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
