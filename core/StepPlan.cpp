#include "StepPlan.h"

namespace {
constexpr IFileSystem::Error AccessDenied = 5;
}

// A name that reaches two entries, or may (its folder could not be listed), is renamed, copied
// onto and deleted through by no plan. A folder at the installed name is the user's: nothing is
// opened there. Where no new file comes and nothing is installed, a backup that a cut left comes
// back. An installed template is replaced by a move over it, which asks the folder for no name it
// lacks (a rename to the backup and one of the new file to the name left free ask for two, and
// some systems answer each by reading the whole folder); a named file goes through its backup,
// since one that runs can be renamed but not replaced.
StepPlan PlanStep(const StepFacts& facts) {
    using Entry = StepFacts::Entry;
    const bool ownBackup = facts.backup == Entry::File && !facts.backupIsANewFile;
    if (facts.namesReachTwoEntries) return {.reason = NameReachesMoreThanOneEntry};
    if (facts.sourceUnlisted) return {.reason = facts.opened ? facts.opened : facts.sourceUnlisted};
    const IFileSystem::Error noNewFile = facts.opened                          ? facts.opened
                                         : facts.installed == Entry::Directory ? AccessDenied
                                         : !facts.temporaryFree                ? TemporaryNamesTaken
                                                                               : 0;
    if (noNewFile) {
        if (facts.installed == Entry::None && ownBackup)
            return {.plan = Plan::BackupBroughtBack, .reason = noNewFile, .ownBackup = true};
        return {.reason = noNewFile};
    }
    if (facts.installed == Entry::None) return {.plan = Plan::Created, .ownBackup = ownBackup};
    if (facts.namedFile && !facts.backupIsANewFile && !ownBackup) return {.plan = Plan::ThroughBackup};
    return {.plan = Plan::MovedOver,
            .ownBackup = ownBackup,
            .asideWhereHeld = facts.backup == Entry::None && !facts.backupIsANewFile};
}
