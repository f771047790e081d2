#include "core/TemporaryNames.h"
#include "model/ModelRun.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

// Whole runs on the model, as the fuzz target fuzz_update_run makes them: the rows a person
// would write first, and each thing the fuzzer has found.
namespace {

using Kind = Scenario::Kind;

Scenario::Name Both(const std::string& name, Kind installed = Kind::File, Kind source = Kind::File) {
    return {.installed = name, .source = name, .inInstallation = installed, .inSource = source};
}

Scenario Family() {
    Scenario scenario;
    for (const char* name :
         {"Reports\\a.fr3", "Reports\\b.fr3", "doc\\ostrel.chm", "doc\\CommentsOstrel.chm", "ostrellib.exe",
          "Pandex.exe", "VaultDesk.exe", "borlndmm.dll", "cc3260mt.dll", "cc3270mt.dll"})
        scenario.names.push_back(Both(name));
    return scenario;
}

TEST(ModelRun, AnUpdateWithoutFaultsAndOneCutAtEachOperationKeepEveryRule) {
    EXPECT_EQ(CheckRuns(Family()).problems, "");
    for (int cut = 0; cut < 60; ++cut) {
        Scenario scenario = Family();
        scenario.faultyRuns = {{.cutAt = cut}};
        EXPECT_EQ(CheckRuns(scenario).problems, "") << "cut at " << cut;
    }
}

TEST(ModelRun, FaultsStaleAndBroughtBackupsReadOnlyFilesAndLocksKeepEveryRule) {
    Scenario scenario = Family();
    scenario.names.push_back(Both("Reports\\_a.fr3"));                              // a template of its own
    scenario.names.push_back(Both("_Pandex.exe", Kind::ReadOnlyFile, Kind::None));  // a stale backup
    scenario.names.push_back(Both("Reports\\c.fr3", Kind::ReadOnlyFile, Kind::Folder));
    scenario.names[4].lockedInstalled = true;
    for (const unsigned long error : {5ul, 32ul, 112ul, 1234ul /* no text of its own */}) {
        for (int at = 0; at < 60; at += 3) {
            scenario.faultyRuns = {{.failAt = at, .error = error, .failFromThen = at % 2 == 0}};
            scenario.lastSourceLacksNamedFiles = at % 4 == 0;
            EXPECT_EQ(CheckRuns(scenario).problems, "") << "error " << error << " at " << at;
        }
    }
}

// Each single fault at every operation of a first run, then a run without faults.
std::string WithEachFault(Scenario scenario, unsigned long error) {
    std::string problems;
    for (int at = 0; at < 40; ++at) {
        scenario.faultyRuns = {{.failAt = at, .error = error}};
        const std::string found = CheckRuns(scenario).problems;
        if (!found.empty()) problems += "fault at " + std::to_string(at) + ":\n" + found;
    }
    return problems;
}

TEST(ModelRun, AReadOnlyFileKeepsItsAttributeWhereverItsDeletionFails) {
    Scenario scenario;
    scenario.names = {Both("ostrellib.exe", Kind::ReadOnlyFile), Both("Reports\\a.fr3", Kind::ReadOnlyFile),
                      Both("Reports\\_a.fr3", Kind::ReadOnlyFile, Kind::None)};
    EXPECT_EQ(WithEachFault(scenario, 3), "");
}

TEST(ModelRun, AFolderAtABackupsNameIsNeverTakenForTheBackup) {
    Scenario scenario;
    scenario.names = {Both("_ostrellib.exe", Kind::Folder, Kind::None), Both("ostrellib.exe", Kind::None, Kind::None),
                      Both("Reports\\_a.fr3", Kind::Folder, Kind::None), Both("Reports\\a.fr3", Kind::File)};
    scenario.names.back().lockedSource = true;
    EXPECT_EQ(WithEachFault(scenario, 3), "");
}

// A first run cut short as it copies, a second that fails where it writes, a third without
// faults: the installed file is whole under its own name after each.
TEST(ModelRun, ARunThatFailsAfterOneCutShortKeepsTheOnlyWholeCopy) {
    Scenario scenario = Family();
    for (int cut = 4; cut < 30; ++cut) {
        for (const int full : {0, 10, 20}) {
            scenario.faultyRuns = {{.cutAt = cut}, {.diskFullFrom = full}};
            EXPECT_EQ(CheckRuns(scenario).problems, "") << "cut at " << cut << ", disk full from " << full;
        }
    }
}

// The new version brings both a.fr3 and _a.fr3: a.fr3's backup is never made at _a.fr3, which
// the next step takes for its own installed file.
TEST(ModelRun, ABackupIsNeverMadeAtANameTheNewVersionBrings) {
    Scenario scenario;
    scenario.names = {Both("Reports\\a.fr3"), Both("Reports\\_a.fr3", Kind::None, Kind::File)};
    scenario.names.front().lockedSource = true;
    EXPECT_EQ(WithEachFault(scenario, 3), "");
}

// A file the new version adds takes its name only whole: a cut leaves no part of it there, nor
// does a folder that refuses renames, and a folder of the user's at its first temporary name
// leaves it the second; at both, the step writes nothing.
TEST(ModelRun, ANewFileTakesItsNameOnlyWholeAndACutLeavesNoPartOfIt) {
    for (int foldersAtTemporaryNames = 0; foldersAtTemporaryNames <= TemporaryNameCount; ++foldersAtTemporaryNames) {
        Scenario scenario;
        scenario.names = {Both("Reports\\a.fr3", Kind::None), Both("ostrellib.exe", Kind::None), Both("Pandex.exe")};
        for (int which = 0; which < foldersAtTemporaryNames; ++which)
            scenario.names.push_back(
                Both("Reports\\" + TemporaryName(FoldedName("a.fr3"), which), Kind::Folder, Kind::None));
        for (const std::vector<std::string>& refusing : {std::vector<std::string>{}, {"Reports"}, {"", "Reports"}}) {
            scenario.refusingRenames = refusing;
            for (int cut = -1; cut < 40; ++cut) {
                scenario.faultyRuns.clear();
                if (cut >= 0) scenario.faultyRuns.push_back({.cutAt = cut});
                EXPECT_EQ(CheckRuns(scenario).problems, "")
                    << "cut at " << cut << ", folders refusing renames " << refusing.size() << ", folders at "
                    << foldersAtTemporaryNames << " temporary names";
            }
        }
    }
}

// A step looks up as many names that its folder does not hold as its plan needs, and no more:
// some systems answer each by reading the whole folder. A template moved over creates only its
// temporary name; a new file takes its name left free too; a named file goes through its backup.
TEST(ModelRun, EachStepLooksUpOnlyTheMissingNamesItsPlanNeeds) {
    struct Row {
        const char* situation;
        std::vector<Scenario::Name> names;
        std::string step;
        int lookUps;
    };
    Scenario::Name unreadable = Both("ostrellib.exe");
    unreadable.readFailsPastFirstBlock = 23;
    Scenario::Name twinned = Both("Reports\\a.fr3");
    twinned.twinInstalled = true;
    const Row rows[] = {
        {"a template moved over", {Both("Reports\\a.fr3")}, "Reports\\a.fr3", 1},
        {"a read-only template moved over", {Both("Reports\\a.fr3", Kind::ReadOnlyFile)}, "Reports\\a.fr3", 1},
        {"a new template", {Both("Reports\\a.fr3", Kind::None)}, "Reports\\a.fr3", 2},
        {"a new template beside a backup a cut left",
         {Both("Reports\\a.fr3", Kind::None), Both("Reports\\_a.fr3", Kind::File, Kind::None)},
         "Reports\\a.fr3",
         2},
        {"a named file through its backup", {Both("ostrellib.exe")}, "ostrellib.exe", 3},
        {"a named file whose new file cannot be read, renamed back", {unreadable}, "ostrellib.exe", 3},
        {"a named file beside a stale backup",
         {Both("ostrellib.exe"), Both("_ostrellib.exe", Kind::File, Kind::None)},
         "ostrellib.exe",
         1},
        {"a backup a cut left brought back",
         {Both("ostrellib.exe", Kind::None, Kind::None), Both("_ostrellib.exe", Kind::File, Kind::None)},
         "ostrellib.exe",
         1},
        {"a folder at the installed name", {Both("Reports\\a.fr3", Kind::Folder)}, "Reports\\a.fr3", 0},
        {"a name that reaches two entries", {twinned}, "Reports\\a.fr3", 0},
    };
    for (const Row& row : rows) {
        Scenario scenario;
        scenario.names = row.names;
        const RunsChecked checked = CheckRuns(scenario);
        EXPECT_EQ(checked.problems, "") << row.situation;
        ASSERT_EQ(checked.lookUps.size(), 1u) << row.situation;
        int total = 0;
        for (const auto& [step, lookUps] : checked.lookUps.front()) total += lookUps;
        EXPECT_EQ(checked.lookUps.front().at(row.step), row.lookUps) << row.situation;
        EXPECT_EQ(total, row.lookUps) << row.situation << ": in the other steps";
    }
}

// What runs cut short left under temporary names goes, whether the new version still brings the
// file (a.fr3) or not (c.fr3), but where the name reaches a second entry too: that one stays, as
// does the file the name reaches first. The variants that delete it are caught by the same rule.
TEST(ModelRun, ALeftoverUnderATemporaryNameGoesButWhereTheNameReachesTwoEntries) {
    Scenario scenario;
    const auto leftover = [](const std::string& name, int which) {
        return Both("Reports\\" + TemporaryName(FoldedName(name), which), Kind::File, Kind::None);
    };
    scenario.names = {Both("Reports\\a.fr3"), leftover("a.fr3", 0),
                      leftover("a.fr3", 1),   Both("Reports\\c.fr3", Kind::File, Kind::None),
                      leftover("c.fr3", 0),   leftover("c.fr3", 1)};
    scenario.names[1].twinInstalled = true;
    scenario.names[4].twinInstalled = true;
    const struct {
        Mutant mutant;
        const char* broken;  // the rule a variant breaks, or "" for the run as it is
    } rows[] = {{Mutant::None, ""},
                {Mutant::TwinnedLeftoverDeleted, "changed through a name that reaches two entries: "},
                {Mutant::TwinAtTemporaryIgnored, "changed through a name that reaches two entries: "},
                {Mutant::LeftoverKeptWithoutSource, "left behind: "}};
    for (const auto& row : rows) {
        scenario.mutant = row.mutant;
        for (int cut = -1; cut < 30; ++cut) {
            scenario.faultyRuns.clear();
            if (cut >= 0) scenario.faultyRuns.push_back({.cutAt = cut});
            const std::string problems = CheckRuns(scenario).problems;
            if (*row.broken == 0) {
                EXPECT_EQ(problems, "") << "cut at " << cut;
            } else {
                EXPECT_NE(problems.find(row.broken), std::string::npos)
                    << MutantNames()[static_cast<int>(row.mutant)] << ", cut at " << cut << ":\n"
                    << problems;
            }
        }
    }
}

}  // namespace
