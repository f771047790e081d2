/*
 * Turns one Mutant value into changed behaviour at three layers: the planner that PlannerOf picks,
 * the operations of MutantFileSystem and the error codes of RefusalVariant. A layer that does not
 * test for the value behaves as if there were no mutant. MutantFileSystem decides by looking at
 * the model directly, then acts through files_, so what it adds to a run goes the same way as the
 * run's own operations. Its constructor maps temporary paths to installed ones, and WriteCopy
 * leaves a note in writtenAtName_ that a later RenameFile uses up.
 */
#include "Mutants.h"

#include "core/NamedFiles.h"
#include "core/TemporaryNames.h"
#include "system/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// The order must match the enum's: MutantNamed casts an index here to a Mutant, and callers index
// this list by the enum. Index 0, the empty name, is Mutant::None, and index 1 is
// BackupDeletedAtOnce. An entry put in only one of the two shifts all that follow it.
const std::vector<std::string> Names = {
    "",
    "BACKUP_DELETED_AT_ONCE",
    "BACKUP_DELETED_WHEN_RENAME_BACK_FAILS",
    "READ_ONLY_NOT_RESTORED",
    "FOLDER_TAKEN_FOR_BACKUP",
    "STALE_BACKUP_DELETED_FIRST",
    "STALE_BACKUP_DELETED_BEFORE_MOVE_OVER",
    "TWIN_NAMES_IGNORED",
    "TWIN_AT_BACKUP_IGNORED",
    "BACKUP_AT_NEW_VERSIONS_NAME",
    "LEFTOVER_KEPT_WITHOUT_SOURCE",
    "NEW_FILE_WRITTEN_AT_ITS_NAME",
    "UNLISTED_SOURCE_TAKEN_AS_SINGLE",
    "LEFTOVER_KEPT_BESIDE_TWINS",
    "BROUGHT_BUT_LOGGED_FAILED",
    "OTHER_NAMES_IGNORED",
    "RETRIED_REFUSAL_FOR_GOOD",
    "BRIEF_REFUSAL_GIVEN_UP",
    "BACKUP_ASKED_ABOUT_FIRST",
    "TWINNED_LEFTOVER_DELETED",
    "TWIN_AT_TEMPORARY_IGNORED",
    "NEW_VERSION_ASKED_ABOUT_BACKUPS",
};

// The folder keeps its trailing backslash. Without a backslash in the path, find_last_of gives
// npos and npos + 1 wraps to 0, so the folder is "" and the name is the whole path. BackupOf thus
// makes "Reports\\_a.fr3" of "Reports\\a.fr3" and "_Pandex.exe" of "Pandex.exe".
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }
std::string BackupOf(const std::string& path) { return FolderOf(path) + "_" + NameOf(path); }
std::string Key(const std::string& path) { return ModelFileSystem::Key(path); }

bool IsAFile(const ModelFileSystem::Entry* entry) { return entry && !entry->directory; }

// Falsifies the facts and lets the real PlanStep decide, so the variant follows later changes of
// the planning rules.
StepPlan FolderTakenForBackup(const StepFacts& facts) {
    StepFacts changed = facts;
    if (changed.backup == FolderView::Entry::Directory) changed.backup = FolderView::Entry::File;
    return PlanStep(changed);
}

StepPlan TwinNamesIgnored(const StepFacts& facts) {
    StepFacts changed = facts;
    changed.namesReachTwoEntries = false;
    return PlanStep(changed);
}

// Changes the finished plan instead of the facts, and only where a move over was chosen because or
// while the new version brings a file at the backup's name.
StepPlan BackupAtNewVersionsName(const StepFacts& facts) {
    const StepPlan plan = PlanStep(facts);
    if (plan.plan == Plan::MovedOver && facts.backupIsANewFile) return {.plan = Plan::ThroughBackup};
    return plan;
}

StepPlan UnlistedSourceTakenAsSingle(const StepFacts& facts) {
    StepFacts changed = facts;
    changed.sourceUnlisted = 0;
    return PlanStep(changed);
}

}  // namespace

Mutant MutantNamed(const std::string& name) {
    for (std::size_t at = 0; at < Names.size(); ++at) {
        if (Names[at] == name) return static_cast<Mutant>(at);
    }
    std::fprintf(stderr, "no mutant %s\n", name.c_str());
    std::exit(2);
}

const std::vector<std::string>& MutantNames() { return Names; }

UpdateRun::Planner PlannerOf(Mutant mutant) {
    switch (mutant) {
        case Mutant::FolderTakenForBackup: return FolderTakenForBackup;
        case Mutant::TwinNamesIgnored: return TwinNamesIgnored;
        case Mutant::BackupAtNewVersionsName: return BackupAtNewVersionsName;
        case Mutant::UnlistedSourceTakenAsSingle: return UnlistedSourceTakenAsSingle;
        // Mutants that act on operations or on refusals keep the real planner.
        default: return PlanStep;
    }
}

MutantFileSystem::MutantFileSystem(Mutant mutant, IFileSystem& files, ModelFileSystem& model, const std::string& appDir,
                                   const std::string& sourceDir, const std::vector<std::string>& names)
    : mutant_(mutant), files_(files), model_(model), appDir_(appDir), sourceDir_(sourceDir) {
    // The only change made to the model itself; model_ is const from here on.
    if (mutant == Mutant::OtherNamesIgnored) model.ForgetOtherNames();
    std::vector<std::string> all = names;
    // The named files get owners even where the caller's names leave them out. A name given twice
    // does no harm, as it yields the same keys.
    for (const NamedFile& file : NamedFiles) all.push_back(std::string(file.subfolder) + file.name);
    for (const std::string& name : all) {
        // Each name owns TemporaryNameCount keys, all in its own folder. The paths are joined as
        // they are, so appDir has to end with a backslash.
        for (int which = 0; which < TemporaryNameCount; ++which)
            owners_[Key(appDir + FolderOf(name) + TemporaryName(FoldedName(NameOf(name)), which))] = appDir + name;
    }
}

std::string MutantFileSystem::OwnerOf(const std::string& path) const {
    const auto found = owners_.find(Key(path));
    return found == owners_.end() ? "" : found->second;
}

bool MutantFileSystem::HasTwin(const std::string& path) const {
    for (const ModelFileSystem::Entry& twin : model_.Twins()) {
        if (Key(twin.path) == Key(path)) return true;
    }
    return false;
}

IFileSystem::Error MutantFileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    // Entries that one name reaches share a key. The first is passed on and later ones are
    // dropped, but only at backup or temporary names, so twins elsewhere stay visible.
    const auto ignored = [&](const Listed& entry) {
        return (mutant_ == Mutant::TwinAtBackupIgnored && entry.name.rfind('_', 0) == 0) ||
               (mutant_ == Mutant::TwinAtTemporaryIgnored && IsTemporaryName(entry.name));
    };
    if (mutant_ != Mutant::TwinAtBackupIgnored && mutant_ != Mutant::TwinAtTemporaryIgnored)
        return files_.Enumerate(pattern, each);
    std::set<std::string> seen;
    return files_.Enumerate(pattern, [&](const Listed& entry) {
        if (ignored(entry) && !seen.insert(entry.key).second) return;
        each(entry);
    });
}

void MutantFileSystem::AskAboutTheBackupOf(const std::string& path) {
    Attributes attributes;
    // The answer is dropped; the extra look-up is the whole effect.
    if (mutant_ == Mutant::BackupAskedAboutFirst) files_.GetAttributes(BackupOf(path), attributes);
}

IFileSystem::Error MutantFileSystem::OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) {
    if (mutant_ == Mutant::TwinnedLeftoverDeleted) {
        for (const auto& [temporary, owner] : owners_) {
            // Cutting appDir_ off the owner and putting sourceDir_ before it gives the new
            // version's path, which picks the temporaries of the file now being opened.
            if (Key(sourceDir_ + owner.substr(appDir_.size())) == Key(from) && HasTwin(temporary) &&
                IsAFile(model_.Find(temporary)))
                files_.RemoveFile(temporary);
        }
    }
    Attributes attributes;
    if (mutant_ == Mutant::NewVersionAskedAboutBackups) files_.GetAttributes(BackupOf(from), attributes);
    return files_.OpenCopySource(from, source);
}

IFileSystem::Error MutantFileSystem::RenameFile(const std::string& from, const std::string& to) {
    AskAboutTheBackupOf(to);
    const Error error = files_.RenameFile(from, to);
    // Renaming "a" to "_a" makes a backup, and "_a" to "a" brings it back.
    const bool toBackup = Key(to) == Key(BackupOf(from));
    const bool back = Key(from) == Key(BackupOf(to));
    if (mutant_ == Mutant::BackupDeletedAtOnce && error == 0 && toBackup) files_.RemoveFile(to);
    if (mutant_ == Mutant::BackupDeletedWhenRenameBackFails && error != 0 && back) files_.RemoveFile(from);
    // WriteCopy has already put the new file at this name, so the step is told 0 whatever the
    // rename returned. Clearing the note lets the next rename to that name count again.
    if (mutant_ == Mutant::NewFileWrittenAtItsName && !writtenAtName_.empty() && Key(to) == Key(writtenAtName_)) {
        writtenAtName_.clear();
        return 0;
    }
    // An owner means that from is a temporary name, so renames to and from backups still report
    // their true result.
    if (mutant_ == Mutant::BroughtButLoggedFailed && error == 0 && !OwnerOf(from).empty()) return 5;
    return error;
}

IFileSystem::Error MutantFileSystem::MoveFileOver(const std::string& from, const std::string& to) {
    AskAboutTheBackupOf(to);
    if (mutant_ == Mutant::StaleBackupDeletedBeforeMoveOver && IsAFile(model_.Find(BackupOf(to))))
        files_.RemoveFile(BackupOf(to));
    const Error error = files_.MoveFileOver(from, to);
    if (mutant_ == Mutant::BroughtButLoggedFailed && error == 0) return 5;
    return error;
}

IFileSystem::Error MutantFileSystem::WriteCopy(CopySource& source, const std::string& to) {
    const std::string owner = OwnerOf(to);
    // Both must be files: a backup whose installed file is gone may be the only whole copy, and is
    // left alone.
    if (!owner.empty() && mutant_ == Mutant::StaleBackupDeletedFirst && IsAFile(model_.Find(owner)) &&
        IsAFile(model_.Find(BackupOf(owner))))
        files_.RemoveFile(BackupOf(owner));
    if (!owner.empty() && mutant_ == Mutant::NewFileWrittenAtItsName && !model_.Find(owner)) {
        const Error error = files_.WriteCopy(source, owner);
        // Noted only on success, so a failed write does not turn a later rename into a success.
        if (error == 0) writtenAtName_ = owner;
        return error;
    }
    return files_.WriteCopy(source, to);
}

IFileSystem::Error MutantFileSystem::RemoveFile(const std::string& path) {
    const std::string owner = OwnerOf(path);
    // Returning 0 without deleting makes the run believe that the leftover is gone.
    if (!owner.empty() && mutant_ == Mutant::LeftoverKeptWithoutSource &&
        !IsAFile(model_.Find(sourceDir_ + owner.substr(appDir_.size()))))
        return 0;
    // Looks at the installed, backup and new version's names, not at the temporary name's own
    // twin.
    if (!owner.empty() && mutant_ == Mutant::LeftoverKeptBesideTwins &&
        (HasTwin(owner) || HasTwin(BackupOf(owner)) || HasTwin(sourceDir_ + owner.substr(appDir_.size()))))
        return 0;
    return files_.RemoveFile(path);
}

IFileSystem::Error MutantFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    // Only setting the attribute is swallowed; clearing it still goes through.
    if (mutant_ == Mutant::ReadOnlyNotRestored && readOnly) return 0;
    return files_.SetReadOnly(path, readOnly);
}

// Swaps the two sorts of refusal: 3 is shown as 32, while 32 and 33 are shown as 3. Other codes,
// success included, pass unchanged.
IFileSystem::Error RefusalVariant::Shown(Error error) const {
    constexpr Error PathNotFound = 3, SharingViolation = 32, LockViolation = 33;
    if (mutant_ == Mutant::RetriedRefusalForGood && error == PathNotFound) return SharingViolation;
    if (mutant_ == Mutant::BriefRefusalGivenUp && (error == SharingViolation || error == LockViolation))
        return PathNotFound;
    return error;
}
