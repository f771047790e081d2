/*
 * Runs a whole update for each row of a table and compares one step of it with what the row
 * expects. The row's build function prepares a ModelFileSystem, and Recorded goes into the run as
 * its planner, keeping a copy of each plan it hands on. The log is then read back from disk: the
 * number of "Copying file:" lines before the row's own is the index of its plan. This needs the
 * shared plans emptied before each run and the log closed before it is read.
 */
#include "core/NamedFiles.h"
#include "core/StepPlan.h"
#include "core/TemporaryNames.h"
#include "core/UpdateLog.h"
#include "core/UpdateRun.h"
#include "model/ModelFileSystem.h"
#include "model/ModelRun.h"
#include "support/RecordingProgress.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The plan of a step, one row per situation: what the listings and the opening find, the plan
// they give, the step's log lines and the files afterwards, on the model of a file system.
namespace {

// Both roots end in a backslash, so a relative name is simply appended.
const std::string App = "C:\\inst\\";
const std::string Source = "C:\\src\\";

// Every plan that the run's steps make, in their order.
std::vector<StepPlan> plans;
// Passes the facts to PlanStep unchanged, so the run acts on the real plan while the test keeps a
// copy of it.
StepPlan Recorded(const StepFacts& facts) {
    plans.push_back(PlanStep(facts));
    return plans.back();
}

// Fails, where unlisted, the listing of the new version's root folder, where the named files lie.
class Files : public ModelFileSystem {
public:
    explicit Files(bool unlisted) : unlisted_(unlisted) {}
    Error Enumerate(const std::string& pattern, const EachEntry& each) override {
        // Only the exact pattern C:\src\* fails; listings of subfolders such as C:\src\Reports go
        // through. 5 is Windows' access denied, the reason that the unlisted row expects in its
        // log line.
        if (unlisted_ && pattern == Source + "*") return 5;
        return ModelFileSystem::Enumerate(pattern, each);
    }

private:
    bool unlisted_;
};

struct Row {
    const char* situation;
    std::string name;  // the step's file, relative
    std::function<void(ModelFileSystem&)> build;
    Plan plan;
    std::vector<std::string> lines;  // the step's lines after its "Copying file:" line
    std::string installed;           // afterwards: what the installed name and the backup's hold
    std::string backup;
    // Last and with a default, so that only the row that needs the failed listing has to name it.
    bool sourceUnlisted = false;
};

// The words in brackets stand for a missing entry and for a folder, so one string comparison
// covers content, absence and kind.
std::string Content(const ModelFileSystem& files, const std::string& path) {
    const ModelFileSystem::Entry* entry = files.Find(path);
    if (!entry) return "(none)";
    return entry->directory ? "(a folder)" : entry->content;
}

std::string BackupOf(const std::string& name) {
    // For a name without a folder find_last_of gives npos, and npos + 1 wraps to 0: "Pandex.exe"
    // becomes "_Pandex.exe", while "Reports\a.fr3" becomes "Reports\_a.fr3".
    const std::size_t slash = name.find_last_of('\\') + 1;
    return name.substr(0, slash) + "_" + name.substr(slash);
}

std::string Temporary(const std::string& name, int which) {
    const std::size_t slash = name.find_last_of('\\') + 1;
    // Only the last part of the name is folded and replaced; the folder stays in front, so the
    // temporary file lies beside the file it is for.
    return name.substr(0, slash) + TemporaryName(FoldedName(name.substr(slash)), which);
}

TEST(StepPlan, EverySituationHasItsPlanItsLinesAndItsFiles) {
    const std::string a = "Reports\\a.fr3";
    // Expected on the same log line as the failure of the copy, after its full stop, where a
    // backup is brought back.
    const std::string back = "Renaming file: \"" + App + "Reports\\_a.fr3\" to \"" + App + a + "\"";
    const auto installed = [](const std::string& name) {
        // Captures the name by value, because the returned function is called after this lambda's
        // parameter is gone.
        return [name](ModelFileSystem& files) { files.AddFile(App + name, "old"); };
    };
    const std::vector<Row> rows = {
        {"an installed template", a, installed(a), Plan::MovedOver, {"Copying OK"}, "new", "(none)"},
        {"an installed named file",
         "Pandex.exe",
         installed("Pandex.exe"),
         Plan::ThroughBackup,
         {"Copying OK"},
         "new",
         "(none)"},
        {"an installed file beside a stale backup",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // The stale backup has to be gone afterwards, although the plan moves the new file
             // straight over the old one.
             files.AddFile(App + BackupOf(a), "stale");
         },
         Plan::MovedOver,
         {"Copying OK"},
         "new",
         "(none)"},
        {"an installed file whose backup's name the new version brings",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // Here the backup's name belongs to a file of the new version, so it must end with
             // that file's content and not be cleared away.
             files.AddFile(Source + BackupOf(a), "new _a");
         },
         Plan::MovedOver,
         {"Copying OK"},
         "new",
         "new _a"},
        {"nothing installed", a, [](ModelFileSystem&) {}, Plan::Created, {"Copying OK"}, "new", "(none)"},
        {"nothing installed, a backup a cut left",
         a,
         [&](ModelFileSystem& files) { files.AddFile(App + BackupOf(a), "old"); },
         Plan::Created,
         {"Copying OK"},
         "new",
         "(none)"},
        {"nothing installed, a backup a cut left, the new file held",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + BackupOf(a), "old");
             // The new file was added before build runs, so there is something to lock. With
             // nothing installed, the old content in the backup is the best that is left, and it
             // returns to the installed name.
             files.Lock(Source + a);
         },
         Plan::BackupBroughtBack,
         {"Copying FAILED (Sharing violation). " + back},
         "old",
         "(none)"},
        {"an installed file, the new file held",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // Same lock as above, but the installed file is in place, so no renaming is expected
             // in the log.
             files.Lock(Source + a);
         },
         Plan::LeftAsItIs,
         {"Copying FAILED (Sharing violation)"},
         "old",
         "(none)"},
        {"a folder at the installed name",
         a,
         [&](ModelFileSystem& files) { files.AddFolder(App + a); },
         Plan::LeftAsItIs,
         {"Copying FAILED (Access denied)"},
         "(a folder)",
         "(none)"},
        {"a folder at a template's backup's name",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // A folder here does not hinder a template, whose plan does without the backup's
             // name; the next row shows the same folder stopping a named file.
             files.AddFolder(App + BackupOf(a));
         },
         Plan::MovedOver,
         {"Copying OK"},
         "new",
         "(a folder)"},
        {"a folder at a named file's backup's name",
         "Pandex.exe",
         [&](ModelFileSystem& files) {
             files.AddFile(App + "Pandex.exe", "old");
             // ThroughBackup needs this name for the old file. The plan is still made, the step
             // fails on carrying it out, and the old file must stay installed.
             files.AddFolder(App + "_Pandex.exe");
         },
         Plan::ThroughBackup,
         {"Copying FAILED (File already exists)"},
         "old",
         "(a folder)"},
        {"twins at the installed name",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // Differs from the installed name in case alone, so both entries answer to the same
             // name and the step must touch neither.
             files.AddTwin(App + "Reports\\A.FR3", "twin");
         },
         Plan::LeftAsItIs,
         {"Copying FAILED (More than one file of the folder answers to this name)"},
         "old",
         "(none)"},
        {"folders at both temporary names",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             // With both names taken there is nowhere to write the new file; the log has to list
             // each name with what holds it. The next row takes only the first, and the copy
             // succeeds.
             files.AddFolder(App + Temporary(a, 0));
             files.AddFolder(App + Temporary(a, 1));
         },
         Plan::LeftAsItIs,
         {"Copying FAILED (The temporary names are taken: " + App + Temporary(a, 0) + " by a folder, " + App +
          Temporary(a, 1) + " by a folder)"},
         "old",
         "(none)"},
        {"a folder at the first temporary name",
         a,
         [&](ModelFileSystem& files) {
             files.AddFile(App + a, "old");
             files.AddFolder(App + Temporary(a, 0));
         },
         Plan::MovedOver,
         {"Copying OK"},
         "new",
         "(none)"},
        {"a named file that the new version lacks, a backup a cut left",
         "ostrellib.exe",
         [](ModelFileSystem& files) {
             // Takes back the source file that the loop adds for every row before it calls build.
             files.Delete(Source + "ostrellib.exe");
             files.AddFile(App + "_ostrellib.exe", "old");
         },
         Plan::BackupBroughtBack,
         {"Copying FAILED (File not found)",
          "Renaming file: \"" + App + "_ostrellib.exe\" to \"" + App + "ostrellib.exe\""},
         "old",
         "(none)"},
        {"a named file whose new folder cannot be listed, a backup a cut left",
         "ostrellib.exe",
         [](ModelFileSystem& files) { files.AddFile(App + "_ostrellib.exe", "old"); },
         Plan::LeftAsItIs,
         {"Copying FAILED (Access denied)"},
         "(none)",
         "old",
         true},
    };
    for (const Row& row : rows) {
        // A new model for each row, so nothing a run leaves behind reaches the next one.
        Files files(row.sourceUnlisted);
        for (const char* folder : {"C:\\inst", "C:\\inst\\Reports", "C:\\inst\\doc", "C:\\src", "C:\\src\\Reports"})
            files.AddFolder(folder);
        files.AddFile(Source + row.name, "new");
        row.build(files);
        plans.clear();
        // The process id keeps test processes running side by side from sharing a log; rows of one
        // process use the path in turn, as it is removed after reading.
        const std::string logPath = "/tmp/ostrel-step-plan-" + std::to_string(getpid()) + ".log";
        {
            // The block ends the life of the log before the file is read, so its lines have been
            // written out by then.
            RecordingProgress progress;
            UpdateLog log;
            log.Open(logPath);
            UpdateRun(Source, App, files, progress, log, Recorded).RunUpdate();
        }
        std::vector<std::string> log;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) log.push_back(line);
        std::remove(logPath.c_str());

        const auto first = std::find(log.begin(), log.end(),
                                     "Copying file: \"" + Source + row.name + "\" to \"" + App + row.name + "\"");
        // Ends the test here, since the lines after first are read below.
        ASSERT_NE(first, log.end()) << row.situation;
        // Every step logs one such line: the plan of the row's step is the one of that index.
        const auto step = static_cast<std::size_t>(std::count_if(
            log.begin(), first, [](const std::string& line) { return line.rfind("Copying file: ", 0) == 0; }));
        ASSERT_LT(step, plans.size()) << row.situation;
        // Compared by name, so that a failure prints readable plans instead of numbers.
        EXPECT_STREQ(NameOf(plans[step].plan), NameOf(row.plan)) << row.situation;
        // Takes as many lines as the row names, because the lines of later steps follow in the
        // same log.
        const std::vector<std::string> lines(
            first + 1, std::min(first + 1 + static_cast<std::ptrdiff_t>(row.lines.size()), log.end()));
        EXPECT_EQ(lines, row.lines) << row.situation;
        EXPECT_EQ(Content(files, App + row.name), row.installed) << row.situation;
        EXPECT_EQ(Content(files, App + BackupOf(row.name)), row.backup) << row.situation;
        for (int which = 0; which < TemporaryNameCount; ++which) {
            // A temporary name may hold only a folder that the row put there; any file content
            // would be a leftover of the copy.
            const std::string left = Content(files, App + Temporary(row.name, which));
            EXPECT_TRUE(left == "(none)" || left == "(a folder)") << row.situation << ": " << left;
        }
    }
}

}  // namespace
