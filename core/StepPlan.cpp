#include "StepPlan.h"

namespace {
constexpr IFileSystem::Error AccessDenied = 5;
}

// A name that reaches two entries, or may (its folder could not be listed), is renamed, copied
// onto and deleted through by no plan. A folder at the installed name is the user's: nothing is
// opened there. Where no new file comes and nothing is installed, a backup that a cut left comes
// back.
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
    if (facts.backupIsANewFile || ownBackup) return {.plan = Plan::MovedOver, .ownBackup = ownBackup};
    return {.plan = Plan::ThroughBackup};
}
