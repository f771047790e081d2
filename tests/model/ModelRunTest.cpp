#include "model/ModelRun.h"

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
    for (const char* name : {"Reports\\a.fr3", "Reports\\b.fr3", "doc\\ostrel.chm", "doc\\CommentsOstrel.chm",
                             "ostrellib.exe", "Pandex.exe", "VaultDesk.exe", "borlndmm.dll", "cc3260mt.dll",
                             "cc3270mt.dll"})
        scenario.names.push_back(Both(name));
    return scenario;
}

TEST(ModelRun, AnUpdateWithoutFaultsAndOneCutAtEachOperationKeepEveryRule) {
    EXPECT_EQ(CheckRuns(Family()), "");
    for (int cut = 0; cut < 60; ++cut) {
        Scenario scenario = Family();
        scenario.cutAt = cut;
        EXPECT_EQ(CheckRuns(scenario), "") << "cut at " << cut;
    }
}

TEST(ModelRun, FaultsStaleAndBroughtBackupsReadOnlyFilesAndLocksKeepEveryRule) {
    Scenario scenario = Family();
    scenario.names.push_back(Both("Reports\\_a.fr3"));                        // a template of its own
    scenario.names.push_back(Both("_Pandex.exe", Kind::ReadOnlyFile, Kind::None));  // a stale backup
    scenario.names.push_back(Both("Reports\\c.fr3", Kind::ReadOnlyFile, Kind::Folder));
    scenario.names[4].lockedInstalled = true;
    for (const unsigned long error : {5ul, 32ul, 112ul, 1234ul /* no text of its own */}) {
        for (int at = 0; at < 60; at += 3) {
            scenario.failAt = at;
            scenario.error = error;
            scenario.failFromThen = at % 2 == 0;
            scenario.secondSourceLacksNamedFiles = at % 4 == 0;
            EXPECT_EQ(CheckRuns(scenario), "") << "error " << error << " at " << at;
        }
    }
}

}  // namespace
