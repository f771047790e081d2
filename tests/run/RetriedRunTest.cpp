#include "core/UpdateRun.h"
#include "support/FaultyFileSystem.h"
#include "support/Installation.h"
#include "support/RecordingProgress.h"
#include "system/RetryingFileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

// Renames, copies and deletions that another program refuses for a moment, as a scanner or an
// indexer does, tried again through the run's file operations: the run then ends as one that
// met no refusal, in its files and in its log.
namespace {

const std::vector<std::string> Templates = {"a.fr3", "b.fr3"};

// The pacing's clock and sleep: no real pause, every one noted.
std::uint32_t now = 0;
std::vector<std::uint32_t> pauses;
void NotedSleep(std::uint32_t ms) {
    pauses.push_back(ms);
    now += ms;
}

// The installation's folder written as <root>: the same text for every run.
std::string Rooted(std::string text, const std::string& root) {
    for (std::size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<root>");
    return text;
}

struct Outcome {
    std::string log;
    std::vector<std::string> operations;
    std::vector<std::string> failed;
};

// A run through the faulty file operations, with the refusals tried again or not.
Outcome RunThrough(const Installation& install, FaultyFileSystem& faulty, bool retried) {
    pauses.clear();
    RetryPacing pacing([] { return now; }, &NotedSleep);
    RetryingFileSystem retrying(faulty, pacing);
    IFileSystem* const files = retried ? static_cast<IFileSystem*>(&retrying) : &faulty;
    RecordingProgress progress;
    const std::string logPath = install.Root() + "\\run.log";
    {
        UpdateLog log;
        EXPECT_TRUE(log.Open(logPath));
        UpdateRun run(install.SourceDir(), install.AppDir(), *files, progress, log);
        run.RunUpdate();
    }
    Outcome outcome{Rooted(ReadTextFile(logPath), install.Root()), {}, faulty.Failed()};
    for (const std::string& operation : faulty.Operations())
        outcome.operations.push_back(Rooted(operation, install.Root()));
    return outcome;
}

Outcome CleanRun(bool retried) {
    Installation install("retry-clean");
    install.AddFamily(Templates);
    FaultyFileSystem files;
    return RunThrough(install, files, retried);
}

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

TEST(RetriedRun, WithoutRefusalsMakesTheSameCallsAndNeverPauses) {
    const Outcome plain = CleanRun(false);
    const Outcome retried = CleanRun(true);
    EXPECT_EQ(retried.operations, plain.operations);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(retried.log, plain.log);
}

// Every rename, copy and deletion of a run refused once, in turn, with each brief refusal.
TEST(RetriedRun, ARefusalOfAnyStepIsTriedAgainAndTheRunEndsAsWithoutIt) {
    const Outcome clean = CleanRun(false);
    struct Refusal {
        unsigned long error;
        bool copies;  // whether a copy's refusal is tried again
    };
    // "Access denied" on a copy onto a free name is the folder's refusal: for good.
    const Refusal refusals[] = {
        {ERROR_SHARING_VIOLATION, true}, {ERROR_LOCK_VIOLATION, true}, {ERROR_ACCESS_DENIED, false}};
    int runs = 0;
    for (const Refusal& refusal : refusals) {
        for (std::size_t index = 0; index < clean.operations.size(); ++index) {
            const std::string& operation = clean.operations[index];
            const bool copy = StartsWith(operation, "copy ");
            if (!copy && !StartsWith(operation, "rename ") && !StartsWith(operation, "delete ")) continue;
            const std::string where = std::to_string(refusal.error) + " on " + operation;
            Installation install("retry");
            install.AddFamily(Templates);
            FaultyFileSystem files;
            files.FailAt(static_cast<int>(index), refusal.error, FaultyFileSystem::Mode::Single);
            const Outcome outcome = RunThrough(install, files, true);
            ++runs;
            ASSERT_EQ(outcome.failed.size(), 1u) << where;
            if (copy && !refusal.copies) {
                EXPECT_TRUE(pauses.empty()) << where;
                EXPECT_NE(outcome.log.find("FAILED"), std::string::npos) << where;
                continue;
            }
            EXPECT_EQ(pauses, std::vector<std::uint32_t>{RetryPacing::FirstPauseMs}) << where;
            EXPECT_EQ(outcome.log, clean.log) << where;
            // "Access denied" is tried again only once the file's attributes are looked at.
            const std::size_t lookUps = refusal.error == ERROR_ACCESS_DENIED ? 1 : 0;
            EXPECT_EQ(outcome.operations.size(), clean.operations.size() + 1 + lookUps) << where;
            for (const auto& [name, old] : install.Before())
                EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << where << ": " << name;
            EXPECT_TRUE(install.NoBackupLeft()) << where;
            if (HasFailure()) return;
        }
    }
    std::printf("retried runs: %d\n", runs);
}

// A copy that fails on a full disk, then a rename back that meets a lock: the rename back is
// tried again, and the installed file is back under its name.
TEST(RetriedRun, ARenameBackThatMeetsALockIsTriedAgain) {
    const Outcome clean = CleanRun(false);
    const auto copy = std::find_if(clean.operations.begin(), clean.operations.end(), [](const std::string& operation) {
        return StartsWith(operation, "copy ") && operation.find("Pandex.exe -> ") != std::string::npos;
    });
    ASSERT_NE(copy, clean.operations.end());
    const int at = static_cast<int>(copy - clean.operations.begin());
    Installation install("retry-back");
    install.AddFamily(Templates);
    FaultyFileSystem files;
    files.FailAt(at, ERROR_DISK_FULL, FaultyFileSystem::Mode::Single);
    files.AlsoFailAt(at + 1, ERROR_SHARING_VIOLATION);
    const Outcome outcome = RunThrough(install, files, true);
    ASSERT_EQ(outcome.failed.size(), 2u);
    EXPECT_TRUE(StartsWith(outcome.failed[1], "rename ")) << outcome.failed[1];
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{RetryPacing::FirstPauseMs});
    EXPECT_EQ(install.Installed("Pandex.exe"), install.OldContentOf("Pandex.exe"));
    EXPECT_TRUE(install.NoBackupLeft());
}

// A folder that refuses everything: the run's pauses stop at the budget, every later call fails
// at once, and every installed file keeps its content.
TEST(RetriedRun, AFolderThatRefusesEverythingStopsPausingAtTheRunsBudget) {
    Installation install("retry-budget");
    install.AddFamily(Templates);
    FaultyFileSystem files;
    files.FailAt(0, ERROR_SHARING_VIOLATION, FaultyFileSystem::Mode::FromThen);
    RunThrough(install, files, true);
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), std::uint32_t{0}), RetryPacing::RunBudgetMs);
    // The named files' renames and copies each take the pauses of one call until the budget is spent.
    EXPECT_LT(pauses.size(), 10u * RetryPacing::MaxPauses);
    for (const auto& [name, old] : install.Before()) EXPECT_EQ(install.Installed(name), old) << name;
    EXPECT_TRUE(install.NoBackupLeft());
}

}  // namespace
