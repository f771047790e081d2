/*
 * Runs updates on real folders and breaks each one at a chosen operation, by an error or by an
 * exception that ends the run. An undisturbed run first gives the number of operations, and the
 * tests then go through every index below it, each with a fresh Installation. After a fault the
 * files and the log are checked against what the file system recorded as failed. After an
 * interruption a second, undisturbed run follows, and only its result is checked.
 */
#include "core/NamedFiles.h"
#include "core/UpdateRun.h"
#include "support/FaultyFileSystem.h"
#include "support/Installation.h"
#include "support/RecordingProgress.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// Every single file operation of a run, made to fail in turn as the system would fail it: after
// each run every installed name still holds its old or its new content.
namespace {

using Mode = FaultyFileSystem::Mode;

// Every installation gets this same list, since an index from the counting run means the same
// operation only in a run over the same files.
const std::vector<std::string> Templates = {"a.fr3", "b.fr3", "c.fr3"};

// One kind of fault: the error to report and, by mode, how far it reaches beyond the chosen
// operation. The name becomes part of the test's name, so it must be unique and made of letters
// and digits.
struct Sweep {
    Mode mode;
    unsigned long error;
    const char* name;
};

// What is left of a run once its objects are gone: its log lines, all recorded operations in
// order, and those among them that failed.
struct Outcome {
    std::vector<std::string> log;
    std::vector<std::string> operations;
    std::vector<std::string> failed;
};

// Makes the operation at index fail and returns the records of the run. Callers pass -1 with
// Mode::None for a run without a fault.
Outcome RunWithFault(const Installation& install, int index, const Sweep& sweep) {
    FaultyFileSystem files;
    files.FailAt(index, sweep.error, sweep.mode);
    RecordingProgress progress;
    const std::string logPath = install.Root() + "\\run.log";
    {
        // The log must be closed before it is read back below.
        UpdateLog log;
        log.Open(logPath);
        UpdateRun run(install.SourceDir(), install.AppDir(), files, progress, log);
        run.RunUpdate();
    }
    return {LogLines(ReadTextFile(logPath)), files.Operations(), files.Failed()};
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Compares each file that was installed before the run with its old and its new content, and
// allows a missing file or a leftover backup only where the recorded fault explains it.
void CheckNothingLost(const Installation& install, const Outcome& outcome, const Sweep& sweep,
                      const std::string& where) {
    for (const auto& [name, old] : install.Before()) {
        const std::string now = install.Installed(name);
        const std::string backup = install.AppDir() + BackupOf(name);
        const bool newContent = now == install.NewContentOf(name);
        if (install.HasInstalled(name)) {
            EXPECT_TRUE(now == old || newContent) << where << name << " holds \"" << now << "\"";
        } else {
            // Only a run whose every later operation fails can leave a file in its backup alone;
            // the next run puts it back.
            EXPECT_EQ(sweep.mode, Mode::FromThen) << where << name << " is gone";
            EXPECT_EQ(ReadTextFile(backup), old) << where << name << " is gone, its backup too";
        }
        // Once the new content is in place the backup has no more use, so it may remain only if
        // its own deletion is among the failed operations.
        if (newContent && PathExists(backup)) {
            EXPECT_TRUE(Contains(outcome.failed, "delete " + backup)) << where << "backup left beside " << name;
        }
    }
}

void CheckLogTellsOfTheFault(const Installation& install, const Outcome& outcome, const Sweep& sweep,
                             const std::string& where) {
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
    // Returns from this helper only, not from the test; the sweep's HasFailure check then stops
    // the loop.
    ASSERT_FALSE(outcome.failed.empty()) << where;
    // The first failure is the one at the chosen index or the first the mode hits; later ones may
    // merely follow from it.
    const std::string& first = outcome.failed.front();
    if (first.rfind("copy ", 0) == 0 || first.rfind("open ", 0) == 0) {
        EXPECT_TRUE(Contains(outcome.log, "Copying FAILED (" + SystemErrorText(sweep.error) + ")")) << where;
    }
    const auto slash = first.find_last_of('\\');
    // The text after the last backslash is the bare file name, or the whole operation if it has no
    // backslash.
    std::string fileName = first.substr(slash + 1);
    if (fileName.empty() || first.rfind("enumerate ", 0) == 0 || first.rfind("attributes ", 0) == 0 ||
        first.rfind("make directory ", 0) == 0)
        return;  // the run's own folder steps are not logged
    // A backup is logged through the file it belongs to: "_a.fr3" is looked for as "a.fr3".
    if (fileName[0] == '_') fileName.erase(0, 1);
    // The log names the file whose temporary name it is.
    for (const auto& [name, content] : install.Before()) {
        for (const int which : {0, 1}) {
            if (TemporaryOf(name, which).substr(TemporaryOf(name, which).find_last_of('\\') + 1) == fileName)
                fileName = name.substr(name.find_last_of('\\') + 1);
        }
    }
    // The closing quote ties the match to the end of a quoted path, so the name cannot match in
    // the middle of a longer one.
    EXPECT_TRUE(Contains(outcome.log, "Renaming file: ") && Contains(outcome.log, fileName + "\"")) << where;
}

// Counts by doing: a full run without a fault, whose recorded operations give the upper bound for
// the indexes of both sweeps.
int OperationsOfARun() {
    Installation install("sweep-count");
    install.AddFamily(Templates);
    return static_cast<int>(RunWithFault(install, -1, {Mode::None, 0, ""}).operations.size());
}

class FaultSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(FaultSweep, NoFailedOperationLosesAnInstalledFile) {
    const Sweep& sweep = GetParam();
    // Static, so that the sweeps run in one process share a single counting run.
    static const int operationCount = OperationsOfARun();
    // At least a rename, a copy and a deletion for every file.
    ASSERT_GE(operationCount, static_cast<int>(3 * (Templates.size() + std::size(NamedFiles))));
    int runs = 0;
    for (int index = 0; index < operationCount; ++index) {
        // The run before has changed its files, so each index starts from a new installation.
        Installation install("sweep");
        install.AddFamily(Templates);
        const Outcome outcome = RunWithFault(install, index, sweep);
        ++runs;
        // Up to its fault the run does what the counting run did, so it reaches this index and the
        // operation can be named in the messages.
        const std::string where =
            std::string(sweep.name) + ", operation " + std::to_string(index) + " (" + outcome.operations[index] + "): ";
        CheckNothingLost(install, outcome, sweep, where);
        // A full disk does not fail every kind of operation, so such a run may end with no failure
        // at all and then has nothing to tell in its log.
        if (sweep.mode != Mode::DiskFull || !outcome.failed.empty())
            CheckLogTellsOfTheFault(install, outcome, sweep, where);
        // One broken index is enough; those after it would mostly repeat the same messages.
        if (HasFailure()) return;
    }
    std::printf("fault sweep %s: %d operations per run, %d runs\n", sweep.name, operationCount, runs);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweep,
                         ::testing::Values(Sweep{Mode::Single, ERROR_SHARING_VIOLATION, "SharingViolation"},
                                           Sweep{Mode::Single, ERROR_ACCESS_DENIED, "AccessDenied"},
                                           Sweep{Mode::Single, ERROR_DISK_FULL, "DiskFull"},
                                           Sweep{Mode::Single, ERROR_PATH_NOT_FOUND, "PathNotFound"},
                                           Sweep{Mode::FromThen, ERROR_SHARING_VIOLATION, "SharingViolationFromThen"},
                                           Sweep{Mode::FromThen, ERROR_ACCESS_DENIED, "AccessDeniedFromThen"},
                                           Sweep{Mode::FromThen, ERROR_PATH_NOT_FOUND, "PathNotFoundFromThen"},
                                           Sweep{Mode::DiskFull, ERROR_DISK_FULL, "DiskStaysFull"}),
                         [](const ::testing::TestParamInfo<Sweep>& param) { return std::string(param.param.name); });

// A failed copy is logged with the text of its code; where the system has none, with the code.
TEST(FailedCopy, OfACodeWithoutTextIsLoggedWithTheCode) {
    // Bit 29 is set, which Windows keeps for applications' own codes, so the system has no text
    // for it. The log must show it in decimal, as "Error 536914893".
    const unsigned long withoutText = 0x2000ABCD;
    Installation counted("no-text-count");
    counted.AddFamily(Templates);
    const std::vector<std::string> operations = RunWithFault(counted, -1, {Mode::None, 0, ""}).operations;
    // Looks the first copy up instead of fixing its index, so the test survives a change in the
    // steps before it.
    const auto copy = std::find_if(operations.begin(), operations.end(),
                                   [](const std::string& operation) { return operation.rfind("copy ", 0) == 0; });
    ASSERT_NE(copy, operations.end());

    Installation install("no-text");
    install.AddFamily(Templates);
    const Outcome outcome =
        RunWithFault(install, static_cast<int>(copy - operations.begin()), {Mode::Single, withoutText, ""});
    EXPECT_TRUE(Contains(outcome.log, "Copying FAILED (Error " + std::to_string(withoutText) + ")"));
    // An empty text put between the brackets would show up like this.
    EXPECT_FALSE(Contains(outcome.log, "()"));
}

}  // namespace

// A run cut short after any of its operations, as by a power cut, then run again: with the same
// source everything ends new and no backup is left; with a source that lacks the named files
// every one of them still holds its content.
namespace {

// Carries nothing: its type alone tells RunThrough that the stop was the planned one.
struct Interrupted {};

// Stops the run at its operation stopAt, as the process's end would.
class InterruptedFileSystem : public FaultyFileSystem {
public:
    explicit InterruptedFileSystem(int stopAt) : stopAt_(stopAt) {}
    Error Enumerate(const std::string& p, const EachEntry& each) override {
        // The comma calls Tick first, so the operation at which the run stops is not carried out;
        // stopAt 0 leaves the installation untouched. The other overrides follow the same pattern,
        // and a new file operation would need it too.
        return Tick(), FaultyFileSystem::Enumerate(p, each);
    }
    Error GetAttributes(const std::string& p, Attributes& a) override {
        return Tick(), FaultyFileSystem::GetAttributes(p, a);
    }
    Error MakeDirectory(const std::string& p) override { return Tick(), FaultyFileSystem::MakeDirectory(p); }
    Error RenameFile(const std::string& f, const std::string& t) override {
        return Tick(), FaultyFileSystem::RenameFile(f, t);
    }
    Error OpenCopySource(const std::string& f, std::unique_ptr<CopySource>& s) override {
        return Tick(), FaultyFileSystem::OpenCopySource(f, s);
    }
    Error WriteCopy(CopySource& s, const std::string& t) override { return Tick(), FaultyFileSystem::WriteCopy(s, t); }
    Error RemoveFile(const std::string& p) override { return Tick(), FaultyFileSystem::RemoveFile(p); }
    Error SetReadOnly(const std::string& p, bool r) override { return Tick(), FaultyFileSystem::SetReadOnly(p, r); }

private:
    void Tick() {
        // With stopAt 2 the calls that find 0 and 1 pass and the third throws. The count has then
        // moved on, so an operation made while the run unwinds does not throw again.
        if (count_++ == stopAt_) throw Interrupted{};
    }
    int stopAt_;
    int count_ = 0;
};

// Used for both the interrupted and the repeated run. The log is never opened, as these tests look
// at the files alone.
void RunThrough(const Installation& install, IFileSystem& files) {
    RecordingProgress progress;
    UpdateLog log;
    UpdateRun run(install.SourceDir(), install.AppDir(), files, progress, log);
    try {
        run.RunUpdate();
    } catch (const Interrupted&) {
    }
}

TEST(InterruptedRun, RunAgainAfterAnyOperationNothingIsLost) {
    static const int operationCount = OperationsOfARun();
    int runs = 0;
    for (const bool sameSource : {true, false}) {
        for (int stopAt = 0; stopAt < operationCount; ++stopAt) {
            Installation install("interrupted");
            install.AddFamily(Templates);
            InterruptedFileSystem interrupted(stopAt);
            RunThrough(install, interrupted);
            if (!sameSource) {
                // Done between the two runs: the first still had the full source, the second finds
                // the templates but none of the named files.
                for (const NamedFile& file : NamedFiles)
                    DeleteFileA((install.SourceDir() + file.subfolder + file.name).c_str());
            }
            // The second run works without stops or faults, so whatever is wrong afterwards comes
            // from the state the first one left.
            Win32FileSystem files;
            RunThrough(install, files);
            runs += 2;
            for (const auto& [name, old] : install.Before()) {
                if (sameSource) {
                    EXPECT_EQ(install.Installed(name), install.NewContentOf(name))
                        << "stopped at " << stopAt << ": " << name;
                    EXPECT_FALSE(PathExists(install.AppDir() + BackupOf(name)))
                        << "stopped at " << stopAt << ": " << name;
                } else {
                    // The new content counts as well, because the first run may have installed it
                    // before it was stopped.
                    EXPECT_TRUE(install.NothingLostOf(name, install.NewContentOf(name)))
                        << "stopped at " << stopAt << ": " << name;
                }
            }
            if (HasFailure()) return;
        }
    }
    // Twice the count, as every stop point is tried with both sources.
    std::printf("interrupted runs: %d stop points, %d runs\n", 2 * operationCount, runs);
}

}  // namespace
