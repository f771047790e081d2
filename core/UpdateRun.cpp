#include "UpdateRun.h"

#include "NamedFiles.h"
#include "PathRules.h"
#include "RunFolders.h"
#include "base/ErrorText.h"
#include "system/CodePage.h"

#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {
const char* const TemplatePattern = "*.fr3";

// A fixed name, its key folded once.
IFileSystem::Listed Named(const std::string& name) { return {.name = name, .key = FoldedName(name)}; }
RelativePath Folder(const std::string& subfolder) { return {subfolder, FoldedName(subfolder)}; }

constexpr IFileSystem::Error FileNotFound = 2, PathNotFound = 3;
bool IsMissing(IFileSystem::Error error) { return error == FileNotFound || error == PathNotFound; }

bool Writes(Plan plan) { return plan == Plan::ThroughBackup || plan == Plan::MovedOver || plan == Plan::Created; }
}  // namespace

UpdateRun::UpdateRun(std::string sourceDir, std::string appDir, IFileSystem& files, IProgress& progress, UpdateLog& log,
                     Planner planner)
    : sourceDir_(std::move(sourceDir)),
      files_(files),
      progress_(progress),
      log_(log),
      planner_(planner),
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
    RemoveLeftovers(templateFolder);
    progress_.Pump();
}

void UpdateRun::ReplaceFile(const std::string& subfolder, const std::string& name) {
    const RelativePath folder = Folder(subfolder);
    IFileSystem::Error listing = sourceFolders_.ReadOnce(files_, sourceDir_, folder);
    // A folder that lists no entry, or that is not there, holds no second file of the name.
    IFileSystem::Attributes attributes;
    if (listing == FileNotFound ||
        (listing == PathNotFound && IsMissing(files_.GetAttributes(CombinePath(sourceDir_, folder.path), attributes))))
        listing = 0;
    Step step = StepFor(Kind::NamedFile, folder, Named(name));
    step.sourceIsShared = sourceFolders_.IsShared(step.installed);
    step.sourceFolderUnlisted = listing;
    Replace(std::move(step));
}

UpdateRun::Step UpdateRun::StepFor(Kind kind, const RelativePath& folder, const IFileSystem::Listed& file) {
    Step step;
    step.kind = kind;
    step.installed = InFolder(folder, file);
    step.backup = InFolder(folder, {.name = "_" + file.name, .key = "_" + file.key});
    step.source = CombinePath(CombinePath(sourceDir_, folder.path), file.name);
    step.sourceIsShared = newFiles_.IsShared(step.installed);
    for (int which = 0; which < TemporaryNameCount; ++which)
        step.temporaries[which] = InFolder(folder, Named(TemporaryName(file.key, which)));
    return step;
}

// A step looks, plans, and then makes its attempts in a straight line, noting what it has done:
// where one fails, the installed name and the backup's are given back what they held.
void UpdateRun::Replace(Step step) {
    progress_.SetTitle(step.source);
    if (step.kind == Kind::NamedFile) progress_.Pump();
    log_.Renaming(installed_.PathOf(step.installed.path), installed_.PathOf(step.backup.path));

    std::unique_ptr<IFileSystem::CopySource> newFile;
    const StepPlan plan = planner_(Look(step, newFile));
    Done done;
    IFileSystem::Error error = plan.reason;
    if (error == 0 && plan.plan == Plan::ThroughBackup) {
        error = installed_.Rename(step.installed, step.backup);
        done.backupMade = error == 0;
    }
    StepAndPump();
    log_.Copying(step.source, installed_.PathOf(step.installed.path));
    if (error == 0 && Writes(plan.plan) && newFile) error = CopyIn(step, plan, *newFile, done);
    if (error == 0) {
        log_.CopyingOk();
        if ((done.backupMade || plan.ownBackup) && installed_.Find(step.backup) == Entry::File)
            installed_.Remove(step.backup);
    } else {
        Undo(step, plan, done, error);
    }
    StepAndPump();
}

// The facts of the step, from the listings and the new file's opening. A new file that a run cut
// short left under a temporary name goes first, whatever becomes of the step: the installed name
// and the backup still hold what they held.
StepFacts UpdateRun::Look(Step& step, std::unique_ptr<IFileSystem::CopySource>& newFile) {
    StepFacts facts;
    facts.namedFile = step.kind == Kind::NamedFile;
    facts.installed = installed_.Find(step.installed);  // the folder is read at its first step
    facts.backup = installed_.Find(step.backup);
    facts.backupIsANewFile = newFiles_.Find(step.backup) != Entry::None;
    facts.temporaryFree = ChooseTemporary(step);
    facts.namesReachTwoEntries = ReachesMoreThanOneEntry(step);
    facts.sourceUnlisted = step.sourceFolderUnlisted;
    if (!facts.namesReachTwoEntries) facts.opened = files_.OpenCopySource(step.source, newFile);
    return facts;
}

// Deletes what runs cut short left under the step's temporary names, each unless that name itself
// reaches more than one entry, and takes the first that is then free.
bool UpdateRun::ChooseTemporary(Step& step) {
    bool chosen = false;
    for (const RelativePath& temporary : step.temporaries) {
        const bool shared = installed_.IsShared(temporary);
        if (!shared && installed_.Find(temporary) == Entry::File) installed_.Remove(temporary);
        if (!chosen && !shared && installed_.Find(temporary) == Entry::None) {
            step.temporary = temporary;
            chosen = true;
        }
    }
    return chosen;
}

// The step's one copy: the new file is written whole and onto the disk under the temporary name,
// then takes the installed name in one step, moved over the installed file or renamed to a name
// that is free, and never written over one that appeared there since.
IFileSystem::Error UpdateRun::CopyIn(const Step& step, const StepPlan& plan, IFileSystem::CopySource& newFile,
                                     Done& done) {
    if (const IFileSystem::Error error = installed_.Write(newFile, step.temporary)) return error;
    done.writtenAside = true;
    IFileSystem::Error error = plan.plan == Plan::MovedOver ? installed_.MoveOver(step.temporary, step.installed)
                                                            : installed_.Rename(step.temporary, step.installed);
    // A file that another program holds open, sharing its deletion, can be renamed, not replaced.
    if (error != 0 && plan.asideWhereHeld && !IFileSystem::IsExistsError(error) &&
        installed_.Rename(step.installed, step.backup) == 0) {
        done.backupMade = true;
        error = installed_.Rename(step.temporary, step.installed);
    }
    done.writtenAside = error != 0;
    done.nameTaken = IFileSystem::IsExistsError(error);
    return error;
}

std::string UpdateRun::ReasonOf(IFileSystem::Error error, const Step& step) {
    switch (error) {
        case IFileSystem::SourceChanged: return "The new file changed while it was copied";
        case IFileSystem::HasOtherNames: return "The name is a link, or its file has other names too";
        case NameReachesMoreThanOneEntry: return "More than one file of the folder answers to this name";
        case TemporaryNamesTaken: {
            std::string reason = "The temporary names are taken:";
            for (const RelativePath& temporary : step.temporaries) {
                const Entry entry = installed_.Find(temporary);
                reason += (&temporary == step.temporaries.data() ? " " : ", ") + installed_.PathOf(temporary.path) +
                          (installed_.IsShared(temporary) ? " by more than one file"
                           : entry == Entry::Directory    ? " by a folder"
                                                          : " by a file that cannot be deleted");
            }
            return reason;
        }
        default: return ErrorTextOf(error);
    }
}

// After a failed step the installed name holds what it held before: the copy has taken back the
// file it created, the new file under the temporary name goes, and the installed file comes back
// from its backup. What took the installed name since the listing is not the step's: it stays,
// and the backup beside it. The rename back is logged where the step makes it.
void UpdateRun::Undo(const Step& step, const StepPlan& plan, const Done& done, IFileSystem::Error error) {
    const bool renameBack = (done.backupMade || (plan.ownBackup && plan.plan != Plan::MovedOver)) && !done.nameTaken;
    const std::string target = installed_.PathOf(step.installed.path);
    const std::string backup = installed_.PathOf(step.backup.path);
    const std::string reason = ReasonOf(error, step);
    if (step.kind == Kind::Template && renameBack) {
        log_.TemplateCopyFailed(reason, backup, target);
    } else {
        log_.CopyFailed(reason);
        if (renameBack) log_.Renaming(backup, target);
    }
    if (done.writtenAside) installed_.Remove(step.temporary);
    if (renameBack) installed_.Rename(step.backup, step.installed);
}

// What runs cut short left under temporary names beside templates that the new version no longer
// brings: a file of that form that no step took away, unless its name reaches more than one entry.
void UpdateRun::RemoveLeftovers(const RelativePath& folder) {
    std::map<std::string, IFileSystem::Listed> leftovers;  // by key
    std::set<std::string> shared;
    files_.Enumerate(installed_.PathOf(CombinePath(folder.path, "~*.updating")), [&](const IFileSystem::Listed& entry) {
        if (IsTemporaryName(entry.name) && !leftovers.emplace(entry.key, entry).second) shared.insert(entry.key);
    });
    for (const auto& [key, entry] : leftovers) {
        if (!entry.isDirectory && shared.count(key) == 0) installed_.Remove(InFolder(folder, entry));
    }
}

// A name through which the step would rename, copy or delete more than one file.
bool UpdateRun::ReachesMoreThanOneEntry(const Step& step) {
    return step.sourceIsShared || installed_.IsShared(step.installed) || installed_.IsShared(step.backup);
}

void UpdateRun::StepAndPump() {
    progress_.StepGauge();
    progress_.Pump();
}
