#include "base/ErrorText.h"
#include "base/Handles.h"
#include "core/NamedFiles.h"
#include "core/TemporaryNames.h"
#include "core/UpdateRun.h"
#include "support/FaultyFileSystem.h"
#include "support/Installation.h"
#include "support/LinuxSide.h"
#include "support/RecordingProgress.h"
#include "support/UpdaterProcess.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RunOutcome {
    std::vector<std::string> log;
    RecordingProgress progress;
};

RunOutcome RunOn(const Installation& installation, IFileSystem& files, const std::string& sourceDir) {
    const std::string logPath = installation.Root() + "\\run.log";
    RunOutcome outcome;
    {
        UpdateLog log;
        EXPECT_TRUE(log.Open(logPath));
        UpdateRun run(sourceDir, installation.AppDir(), files, outcome.progress, log);
        run.RunUpdate();
    }
    outcome.log = LogLines(ReadTextFile(logPath));
    return outcome;
}

RunOutcome RunOn(const Installation& installation) {
    Win32FileSystem files;
    return RunOn(installation, files, installation.SourceDir());
}

std::vector<std::string> Group(const Installation& i, const std::string& name) {
    const std::string target = i.AppDir() + name;
    const std::string backup = i.AppDir() + BackupOf(name);
    return {"Renaming file: " + Quote(target) + " to " + Quote(backup),
            "Copying file: " + Quote(i.SourceDir() + name) + " to " + Quote(target)};
}

// The lines of the step that replaced name, found by its first line: three, or four where a named
// file's failed copy is followed by the rename back.
std::vector<std::string> StepOf(const Installation& i, const RunOutcome& outcome, const std::string& name) {
    const std::vector<std::string>& log = outcome.log;
    const auto first = std::find(log.begin(), log.end(), Group(i, name)[0]);
    if (first == log.end()) {
        ADD_FAILURE() << "no step for " << name;
        return {};
    }
    const std::string back = "Renaming file: " + Quote(i.AppDir() + BackupOf(name)) + " to " + Quote(i.AppDir() + name);
    std::ptrdiff_t length = 3;
    if (log.end() - first > 3 && first[2].rfind("Copying FAILED (", 0) == 0 && first[3] == back) length = 4;
    return {first, first + std::min(length, log.end() - first)};
}

TEST(UpdateRun, ReplacesEveryTemplateAndNamedFileAndLogsEachStep) {
    Installation install("full");
    install.AddFamily({"a.fr3", "b.fr3"});
    const RunOutcome outcome = RunOn(install);

    std::vector<std::string> expected = {"START"};
    for (const std::string name :
         {"Reports\\a.fr3", "Reports\\b.fr3", "doc\\ostrel.chm", "doc\\CommentsOstrel.chm", "ostrellib.exe",
          "Pandex.exe", "VaultDesk.exe", "borlndmm.dll", "cc3260mt.dll", "cc3270mt.dll"}) {
        for (const std::string& line : Group(install, name)) expected.push_back(line);
        expected.push_back("Copying OK");
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name));
    }
    // Enumeration order is the system's: the templates' steps come in either order.
    ASSERT_EQ(outcome.log.size(), expected.size());
    const auto lineAt = [&](const std::string& line) {
        return std::find(outcome.log.begin(), outcome.log.end(), line);
    };
    if (lineAt(Group(install, "Reports\\b.fr3")[0]) < lineAt(Group(install, "Reports\\a.fr3")[0]))
        std::swap_ranges(expected.begin() + 1, expected.begin() + 4, expected.begin() + 4);
    EXPECT_EQ(outcome.log, expected);

    std::vector<std::string> names = install.InstalledNames();
    EXPECT_EQ(names.size(), install.Before().size()) << "a backup was left";
    EXPECT_EQ(outcome.progress.maximum, 2 * (2 + 7));
    EXPECT_TRUE(outcome.progress.shown);
    EXPECT_EQ(outcome.progress.steps.size(), 2u * 2 + 17);
    EXPECT_EQ(outcome.progress.titles.back(), install.SourceDir() + "cc3270mt.dll");
}

TEST(UpdateRun, WithoutTemplatesMakesSeventeenStepsFullForTheLastThree) {
    Installation install("no-templates");
    install.AddFamily({});
    const RunOutcome outcome = RunOn(install);
    EXPECT_EQ(outcome.progress.maximum, 14);
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 14, 14};
    EXPECT_EQ(outcome.progress.steps, expected);
    EXPECT_TRUE(PathExists(install.AppDir() + "Reports")) << "the Reports folder is created";
}

TEST(UpdateRun, AMissingSourceFolderChangesNothingButCreatesReports) {
    Installation install("no-source");
    install.AddFamily({});
    Win32FileSystem files;
    const RunOutcome outcome = RunOn(install, files, install.Root() + "\\missing\\");
    EXPECT_EQ(outcome.progress.maximum, 14);
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
    EXPECT_EQ(outcome.log.size(), 1u + 8 * 3) << "a rename back is logged where none is made";
    for (const auto& [name, content] : install.Before()) EXPECT_EQ(install.Installed(name), content) << name;
    EXPECT_EQ(install.InstalledNames().size(), install.Before().size() + 0) << "no backup is left";
    EXPECT_TRUE(PathExists(install.AppDir() + "Reports"));
}

// The new file cannot be opened: the step moves nothing, and its log names no rename back.
TEST(UpdateRun, ANamedFileMissingFromTheSourceMovesNothing) {
    Installation install("missing-named");
    install.AddFamily({});
    DeleteFileA((install.SourceDir() + "Pandex.exe").c_str());
    const RunOutcome outcome = RunOn(install);

    std::vector<std::string> expected = Group(install, "Pandex.exe");
    expected.push_back("Copying FAILED (" + SystemErrorText(ERROR_FILE_NOT_FOUND) + ")");
    expected.push_back(Group(install, "VaultDesk.exe")[0]);
    const auto at = std::find(outcome.log.begin(), outcome.log.end(), expected[0]);
    ASSERT_NE(at, outcome.log.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4), expected);
    EXPECT_EQ(install.Installed("Pandex.exe"), install.OldContentOf("Pandex.exe"));
    EXPECT_FALSE(PathExists(install.AppDir() + "_Pandex.exe"));
}

TEST(UpdateRun, AMissingDocFolderIsNotCreatedAndBothHelpCopiesFail) {
    Installation install("no-doc");
    install.AddFamily({});
    RemoveTree(install.AppDir() + "doc");
    const RunOutcome outcome = RunOn(install);
    EXPECT_FALSE(PathExists(install.AppDir() + "doc"));
    for (const std::string help : {"doc\\ostrel.chm", "doc\\CommentsOstrel.chm"}) {
        // Nothing was there to move aside, so no rename back is logged.
        const std::vector<std::string> step = StepOf(install, outcome, help);
        ASSERT_EQ(step.size(), 3u) << help;
        EXPECT_EQ(step[2].rfind("Copying FAILED (", 0), 0u) << step[2];
    }
    EXPECT_EQ(StepOf(install, outcome, "ostrellib.exe").back(), "Copying OK");
}

TEST(UpdateRun, ASourceWithoutTrailingSeparatorStillFindsItsTemplates) {
    Installation install("no-trailing");
    install.AddFamily({"a.fr3"});
    Win32FileSystem files;
    std::string source = install.SourceDir();
    source.pop_back();
    const RunOutcome outcome = RunOn(install, files, source);
    EXPECT_EQ(install.Installed("Reports\\a.fr3"), install.NewContentOf("Reports\\a.fr3"));
    EXPECT_EQ(outcome.progress.maximum, 16);
    EXPECT_EQ(StepOf(install, outcome, "Reports\\a.fr3")[1], "Copying file: " + Quote(source + "\\Reports\\a.fr3") +
                                                                 " to " + Quote(install.AppDir() + "Reports\\a.fr3"));
}

TEST(UpdateRun, AFileNewToTheInstallationIsCopiedIn) {
    Installation install("new-file");
    install.AddFamily({});
    install.AddSource("Reports\\new.fr3", "new template");
    const RunOutcome outcome = RunOn(install);
    EXPECT_EQ(install.Installed("Reports\\new.fr3"), "new template");
    EXPECT_EQ(StepOf(install, outcome, "Reports\\new.fr3").back(), "Copying OK");
    EXPECT_FALSE(install.HasInstalled("Reports\\_new.fr3"));
}

TEST(UpdateRun, ADirectoryNamedLikeATemplateFailsAndIsLoggedAsSuch) {
    Installation install("dir-template");
    install.AddFamily({});
    MakeFolder(install.SourceDir() + "Reports\\folder.fr3");
    const RunOutcome outcome = RunOn(install);
    const std::string target = install.AppDir() + "Reports\\folder.fr3";
    EXPECT_EQ(outcome.progress.maximum, 16);
    EXPECT_EQ(StepOf(install, outcome, "Reports\\folder.fr3").back(),
              "Copying FAILED (" + SystemErrorText(ERROR_ACCESS_DENIED) + ")");
    EXPECT_FALSE(PathExists(target));
    EXPECT_FALSE(PathExists(install.AppDir() + "Reports\\_folder.fr3"));
}

// A folder at an installed template's name is the user's: it is not moved aside as a file would
// be (to stay under the backup's name, or to be taken for the installed file of a template that
// the new version brings under that name), and the copy onto it fails.
TEST(UpdateRun, AFolderAtAnInstalledNameStaysWhereItIs) {
    for (const bool underscoredIsNew : {false, true}) {
        Installation install("folder-installed");
        install.AddFamily({});
        MakeFolder(install.AppDir() + "Reports\\x.fr3");
        WriteTextFile(install.AppDir() + "Reports\\x.fr3\\inside.txt", "the user's");
        install.AddSource("Reports\\x.fr3", "new x");
        if (underscoredIsNew) install.AddSource("Reports\\_x.fr3", "new _x");
        const RunOutcome outcome = RunOn(install);
        const std::string where = underscoredIsNew ? "with a new _x.fr3" : "alone";
        EXPECT_EQ(ReadTextFile(install.AppDir() + "Reports\\x.fr3\\inside.txt"), "the user's") << where;
        EXPECT_EQ(StepOf(install, outcome, "Reports\\x.fr3").back(),
                  "Copying FAILED (" + SystemErrorText(ERROR_ACCESS_DENIED) + ")")
            << where;
        EXPECT_EQ(install.Installed("Reports\\_x.fr3"), underscoredIsNew ? "new _x" : "") << where;
        EXPECT_FALSE(PathExists(install.AppDir() + "Reports\\__x.fr3")) << where;
        EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
    }
}

// An old backup beside an installed file is stale: it goes first, and the step runs as usual.
TEST(UpdateRun, AStaleBackupBesideAnInstalledFileIsReplaced) {
    for (const std::string name : {"Reports\\a.fr3", "VaultDesk.exe"}) {
        Installation install("stale-backup");
        install.AddFamily({"a.fr3"});
        WriteTextFile(install.AppDir() + BackupOf(name), "stale");
        const RunOutcome outcome = RunOn(install);
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
        EXPECT_FALSE(install.HasInstalled(BackupOf(name))) << name;
        EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
    }
}

// Stopped while it copied a named file, an earlier run left a partial file at the name and the
// installed file in its backup. A source that lacks the file cannot mend it: both stay.
TEST(UpdateRun, ABackupBesideAnInstalledFileStaysWhenTheSourceLacksTheFile) {
    Installation install("partial-copy");
    install.AddFamily({});
    const std::string name = "VaultDesk.exe";
    MoveFileA((install.AppDir() + name).c_str(), (install.AppDir() + BackupOf(name)).c_str());
    WriteTextFile(install.AppDir() + name, "partial");
    DeleteFileA((install.SourceDir() + name).c_str());
    const RunOutcome outcome = RunOn(install);
    EXPECT_EQ(install.Installed(name), "partial");
    EXPECT_EQ(install.Installed(BackupOf(name)), install.OldContentOf(name));
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
}

// After an interruption between the rename and the copy, the backup is the only copy of the
// installed file: it is kept until the new file is in, and restored when the copy fails. (A
// template missing from the source is not looked at at all.)
TEST(UpdateRun, ABackupWithoutItsInstalledFileIsKeptUntilTheCopySucceeds) {
    for (const bool sourceHasIt : {true, false}) {
        for (const std::string name : {"Reports\\a.fr3", "cc3260mt.dll"}) {
            if (!sourceHasIt && name.rfind("Reports", 0) == 0) continue;
            Installation install("orphan-backup");
            install.AddFamily({"a.fr3"});
            MoveFileA((install.AppDir() + name).c_str(), (install.AppDir() + BackupOf(name)).c_str());
            if (!sourceHasIt) DeleteFileA((install.SourceDir() + name).c_str());
            RunOn(install);
            EXPECT_EQ(install.Installed(name), sourceHasIt ? install.NewContentOf(name) : install.OldContentOf(name))
                << name;
            EXPECT_FALSE(install.HasInstalled(BackupOf(name))) << name;
        }
    }
}

// Files installed from read-only media are read-only, and so are their backups: each backup
// goes all the same, a stale one before the rename as well as the step's own after the copy.
TEST(UpdateRun, ReadOnlyBackupsAreDeleted) {
    for (const std::string name : {"Reports\\a.fr3", "borlndmm.dll"}) {
        for (const bool staleBackup : {false, true}) {
            Installation install("read-only");
            install.AddFamily({"a.fr3"});
            SetFileAttributesA((install.AppDir() + name).c_str(), FILE_ATTRIBUTE_READONLY);
            if (staleBackup) {
                WriteTextFile(install.AppDir() + BackupOf(name), "stale");
                SetFileAttributesA((install.AppDir() + BackupOf(name)).c_str(), FILE_ATTRIBUTE_READONLY);
            }
            const RunOutcome outcome = RunOn(install);
            EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
            EXPECT_TRUE(install.NoBackupLeft()) << name << (staleBackup ? ", stale backup" : "");
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
        }
    }
}

// Runs on an installation that build makes, with the copy of name (relative to the source)
// failing on a full disk; the index of that copy comes from a run on a twin without faults.
struct FullDiskRun {
    std::unique_ptr<Installation> install;
    RunOutcome outcome;
};

template <typename Build>
FullDiskRun RunWithDiskFullAtCopyOf(const Build& build, const std::string& name) {
    const std::unique_ptr<Installation> twin = build();
    FaultyFileSystem probe;
    RunOn(*twin, probe, twin->SourceDir());
    const std::string copy = "copy " + twin->SourceDir() + name + " -> ";
    const auto& operations = probe.Operations();
    const auto at = std::find_if(operations.begin(), operations.end(),
                                 [&](const std::string& operation) { return operation.rfind(copy, 0) == 0; });
    EXPECT_NE(at, operations.end()) << name;

    FullDiskRun run{build(), {}};
    FaultyFileSystem files;
    files.FailAt(static_cast<int>(at - operations.begin()), ERROR_DISK_FULL, FaultyFileSystem::Mode::Single);
    run.outcome = RunOn(*run.install, files, run.install->SourceDir());
    EXPECT_EQ(files.Failed().size(), 1u) << name;
    return run;
}

// A stale backup, read-only or not, stays until the new file is whole: a full disk then leaves the
// installed file and the backup as they were.
TEST(UpdateRun, AReadOnlyStaleBackupStillProtectsAgainstAFullDisk) {
    for (const std::string name : {"Reports\\a.fr3", "Pandex.exe"}) {
        const FullDiskRun run = RunWithDiskFullAtCopyOf(
            [&] {
                auto install = std::make_unique<Installation>("read-only-full");
                install->AddFamily({"a.fr3"});
                const std::string backup = install->AppDir() + BackupOf(name);
                WriteTextFile(backup, "stale");
                SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_READONLY);
                return install;
            },
            name);
        EXPECT_EQ(run.install->Installed(name), run.install->OldContentOf(name)) << name;
        EXPECT_EQ(run.install->Installed(BackupOf(name)), "stale") << name;
        EXPECT_TRUE(IsReadOnly(run.install->AppDir() + BackupOf(name))) << name;
        EXPECT_FALSE(run.install->HasTemporaryOf(name)) << name;
    }
}

// A copy that fails where nothing was installed leaves nothing behind: its partial file would
// keep a full disk full for the rest of the run.
TEST(UpdateRun, AFailedCopyOfAFileNewToTheInstallationLeavesNothing) {
    for (const std::string name : {"Reports\\new.fr3", "Pandex.exe"}) {
        const FullDiskRun run = RunWithDiskFullAtCopyOf(
            [] {
                auto install = std::make_unique<Installation>("new-full");
                install->AddFamily({"a.fr3"});
                install->AddSource("Reports\\new.fr3", "a new template");
                DeleteFileA((install->AppDir() + "Pandex.exe").c_str());
                return install;
            },
            name);
        EXPECT_FALSE(PathExists(run.install->AppDir() + name)) << name;
        EXPECT_FALSE(run.install->HasTemporaryOf(name)) << name;
        EXPECT_TRUE(run.install->NoBackupLeft()) << name;
        const std::vector<std::string>& log = run.outcome.log;
        EXPECT_EQ(std::count(log.begin(), log.end(), "Copying OK"), 9) << name;
    }
}

// Writes a file at path as another program might: the moment the run writes the new file, at the
// installed name or under the temporary one, or, where the copy does not get that far, while the
// run goes on.
class FileInTheWay : public Win32FileSystem {
public:
    FileInTheWay(std::string path, std::string source) : path_(std::move(path)), source_(std::move(source)) {}
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override {
        const Error error = Win32FileSystem::OpenCopySource(from, source);
        if (error != 0 && from == source_) WriteTextFile(path_, "in the way");
        return error;
    }
    Error WriteCopy(CopySource& source, const std::string& to) override {
        if (to == path_ || to == TemporaryOf(path_, 0) || to == TemporaryOf(path_, 1))
            WriteTextFile(path_, "in the way");
        return Win32FileSystem::WriteCopy(source, to);
    }

private:
    std::string path_;
    std::string source_;
};

// The file in the way is not the step's: it stays, and so does the installed file, in its backup.
// (An installed template is never moved aside: the new file is moved over it.)
TEST(UpdateRun, AFileInTheWayOfTheCopyStaysAndTheBackupBesideIt) {
    for (const std::string name : {"Reports\\a.fr3", "Pandex.exe"}) {
        for (const bool installedBefore : {true, false}) {
            for (const bool sourceHasIt : {true, false}) {
                // A template the source lacks has no step; an installed file is in nobody's way.
                if (!sourceHasIt && (name == "Reports\\a.fr3" || installedBefore)) continue;
                if (installedBefore && name == "Reports\\a.fr3") continue;
                Installation install("in-the-way");
                install.AddFamily({"a.fr3"});
                if (!installedBefore) DeleteFileA((install.AppDir() + name).c_str());
                if (!sourceHasIt) DeleteFileA((install.SourceDir() + name).c_str());
                FileInTheWay files(install.AppDir() + name, install.SourceDir() + name);
                const RunOutcome outcome = RunOn(install, files, install.SourceDir());
                const std::string where =
                    name + (installedBefore ? ", installed" : ", new") + (sourceHasIt ? "" : ", not in the source");
                EXPECT_EQ(install.Installed(name), "in the way") << where;
                if (installedBefore)
                    EXPECT_EQ(install.Installed(BackupOf(name)), install.OldContentOf(name)) << where;
                else
                    EXPECT_FALSE(install.HasInstalled(BackupOf(name))) << where;
                EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
                // The rename of the new file into place finds it.
                const std::string exists = "Copying FAILED (" + SystemErrorText(ERROR_ALREADY_EXISTS) + ")";
                const std::string notFound = "Copying FAILED (" + SystemErrorText(ERROR_FILE_NOT_FOUND) + ")";
                const std::string& failure = sourceHasIt ? exists : notFound;
                EXPECT_TRUE(std::any_of(outcome.log.begin(), outcome.log.end(), [&](const std::string& line) {
                    return line.rfind(failure, 0) == 0;
                })) << where;
                EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "Copying OK"), 8) << where;
            }
        }
    }
}

// Names that the system reaches under another name: a trailing dot or space is dropped, and a
// long name has a short one. A source entry under such a name may fail to copy, but the step
// never touches the installed file that the system finds under it.
TEST(UpdateRun, NamesTheSystemRewritesLeaveTheInstalledFileTheyReach) {
    Installation install("rewritten-names");
    const std::vector<std::string> installed = {"x.fr3", "z.fr3", "a long template name.fr3"};
    install.AddFamily(installed);
    const std::string reports = install.SourceDir() + "Reports\\";
    for (const std::string& name : installed) DeleteFileA((reports + name).c_str());
    SetFileAttributesA((install.AppDir() + "Reports\\x.fr3").c_str(), FILE_ATTRIBUTE_READONLY);
    // Made as Linux tools and shares make them; Win32 reaches such a name only through "\\?\".
    const std::vector<std::string> literal = {"\\\\?\\" + reports + "x.fr3.", "\\\\?\\" + reports + "z.fr3 "};
    for (const std::string& path : literal) WriteTextFile(path, "new, under an odd name");
    char shortPath[MAX_PATH];
    ASSERT_GT(GetShortPathNameA((install.AppDir() + "Reports\\a long template name.fr3").c_str(), shortPath, MAX_PATH),
              0u);
    const std::string shortName = std::string(shortPath).substr(std::string(shortPath).find_last_of('\\') + 1);
    MakeFolder(reports + shortName);

    const RunOutcome outcome = RunOn(install);
    for (const std::string& path : literal) DeleteFileA(path.c_str());
    EXPECT_EQ(outcome.progress.maximum, 2 * (3 + 7));
    for (const std::string& name : installed) {
        EXPECT_EQ(install.Installed("Reports\\" + name), install.OldContentOf("Reports\\" + name)) << name;
    }
    EXPECT_TRUE(IsReadOnly(install.AppDir() + "Reports\\x.fr3"));
    EXPECT_EQ(install.InstalledNames().size(), install.Before().size()) << "a backup was left";
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
    EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "Copying OK"), 8);
}

// Cut short during a copy, an earlier run left a partial file at the installed name and the
// installed file whole in its backup. Started again while the new file cannot be read (held by a
// scanner, still being written to the share), the step leaves both as they are; once the new
// file can be read, it goes in and the backup goes.
TEST(UpdateRun, AStaleBackupThatIsTheOnlyWholeCopyStaysWhileTheSourceCannotBeRead) {
    for (const std::string name : {"Reports\\a.fr3", "Pandex.exe"}) {
        Installation install("unreadable-source");
        install.AddFamily({"a.fr3"});
        MoveFileA((install.AppDir() + name).c_str(), (install.AppDir() + BackupOf(name)).c_str());
        WriteTextFile(install.AppDir() + name, "partial");
        {
            KernelHandle writer(CreateFileA((install.SourceDir() + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(writer);
            const RunOutcome outcome = RunOn(install);
            EXPECT_EQ(install.Installed(name), "partial") << name;
            EXPECT_EQ(install.Installed(BackupOf(name)), install.OldContentOf(name)) << name;
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << name;
            const std::string failed = "Copying FAILED (" + SystemErrorText(ERROR_SHARING_VIOLATION) + ")";
            EXPECT_TRUE(std::any_of(outcome.log.begin(), outcome.log.end(), [&](const std::string& line) {
                return line.rfind(failed, 0) == 0;
            })) << name;
        }
        RunOn(install);
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
        EXPECT_TRUE(install.NoBackupLeft()) << name;
    }
}

// A folder is never a backup: a user's folder named like one is neither renamed to the installed
// name after a failed copy nor deleted, whether or not a file is installed at that name.
TEST(UpdateRun, AFolderNamedLikeABackupStaysWhereItIs) {
    for (const std::string name : {"Reports\\n.fr3", "Pandex.exe"}) {
        for (const bool installed : {false, true}) {
            Installation install("backup-folder");
            install.AddFamily({});
            if (!installed) DeleteFileA((install.AppDir() + name).c_str());
            install.AddSource(name, "new");
            if (installed) install.AddInstalled(name, "old");
            MakeFolder(install.AppDir() + BackupOf(name));
            WriteTextFile(install.AppDir() + BackupOf(name) + "\\inside", "the user's");
            KernelHandle writer(CreateFileA((install.SourceDir() + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(writer);
            const RunOutcome outcome = RunOn(install);
            const std::string where = name + (installed ? ", installed" : ", new");
            EXPECT_EQ(ReadTextFile(install.AppDir() + BackupOf(name) + "\\inside"), "the user's") << where;
            EXPECT_EQ(install.Installed(name), installed ? "old" : "") << where;
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
        }
    }
}

// A stale backup that another program holds open cannot be deleted: the new file goes in beside
// it all the same, and it stays, read-only if it was. Where the new file cannot be written (the
// disk is full), the installed file stays, and so does the backup.
TEST(UpdateRun, AStaleBackupHeldOpenStaysBesideTheNewFile) {
    for (const std::string name : {"Reports\\a.fr3", "VaultDesk.exe"}) {
        for (const bool readOnly : {false, true}) {
            for (const bool diskFull : {false, true}) {
                Installation install("held-backup");
                install.AddFamily({"a.fr3"});
                const std::string backup = install.AppDir() + BackupOf(name);
                WriteTextFile(backup, "stale");
                if (readOnly) SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_READONLY);
                KernelHandle reader(
                    CreateFileA(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
                ASSERT_TRUE(reader);
                FaultyFileSystem files;
                if (diskFull) files.FailAt(0, ERROR_DISK_FULL, FaultyFileSystem::Mode::DiskFull);
                const RunOutcome outcome = RunOn(install, files, install.SourceDir());
                const std::string where = name + (readOnly ? ", read-only" : "") + (diskFull ? ", disk full" : "");
                EXPECT_EQ(ReadTextFile(backup), "stale") << where;
                EXPECT_EQ(IsReadOnly(backup), readOnly) << where;
                EXPECT_EQ(install.Installed(name), diskFull ? install.OldContentOf(name) : install.NewContentOf(name))
                    << where;
                EXPECT_FALSE(install.HasTemporaryOf(name)) << where;
                const std::vector<std::string> step = StepOf(install, outcome, name);
                ASSERT_EQ(step.size(), 3u) << where;
                EXPECT_EQ(step[2],
                          diskFull ? "Copying FAILED (" + SystemErrorText(ERROR_DISK_FULL) + ")" : "Copying OK")
                    << where;
                EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
            }
        }
    }
}

// "_" + a template's name may be a template of its own. The enumeration sorts "_" after Latin
// letters but before "~" and the letters from 0x80 on, so either one may come first.
TEST(UpdateRun, ATemplateNamedLikeAnotherOnesBackupIsNeverItsBackup) {
    struct Pair {
        std::string name;
        bool underscoreFirst;
    };
    for (const Pair& pair :
         {Pair{"x.fr3", false}, Pair{"Case.fr3", false}, Pair{"~x.fr3", true}, Pair{"\xE9t\xE9.fr3", true}}) {
        for (const bool installedBefore : {true, false}) {
            Installation install("new-file-at-backup");
            install.AddFamily({});
            // The pair in different letter case: the file system does not tell them apart.
            const std::string name = "Reports\\" + pair.name;
            const std::string underscored = "Reports\\_" + (pair.name == "Case.fr3" ? "CASE.FR3" : pair.name);
            install.AddSource(name, "new plain");
            install.AddSource(underscored, "new underscored");
            if (installedBefore) {
                install.AddInstalled(name, "old plain");
                install.AddInstalled(underscored, "old underscored");
            }
            // Neither is the other's backup: each comes in by its own step, the installed one moved
            // over by the new file, whichever comes first, on this update and on the next.
            for (const int update : {1, 2}) {
                const RunOutcome outcome = RunOn(install);
                const std::string where = pair.name + (installedBefore ? ", installed before" : ", fresh") +
                                          ", update " + std::to_string(update);
                const auto first = std::find_if(outcome.log.begin(), outcome.log.end(), [&](const std::string& line) {
                    return line.rfind("Renaming file: \"" + install.AppDir() + "Reports\\", 0) == 0;
                });
                ASSERT_NE(first, outcome.log.end());
                EXPECT_EQ(first->find("\\_", install.AppDir().size()) < first->find(" to "), pair.underscoreFirst)
                    << where << ": " << *first;
                EXPECT_EQ(install.Installed(name), "new plain") << where;
                EXPECT_EQ(install.Installed(underscored), "new underscored") << where;
                EXPECT_EQ(FolderEntries(install.AppDir() + "Reports").size(), 2u) << where;
                EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
                EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "Copying OK"), 2 + 8) << where;
            }
        }
    }
}

// Refuses every rename of one installed file and every move over it, as a folder whose files may
// be written but not renamed does (an ACL, a share without delete rights).
class RenameRefused : public FaultyFileSystem {
public:
    explicit RenameRefused(std::string path) : path_(std::move(path)) {}
    Error RenameFile(const std::string& from, const std::string& to) override {
        return from == path_ ? static_cast<Error>(ERROR_ACCESS_DENIED) : FaultyFileSystem::RenameFile(from, to);
    }
    Error MoveFileOver(const std::string& from, const std::string& to) override {
        return to == path_ ? static_cast<Error>(ERROR_ACCESS_DENIED) : FaultyFileSystem::MoveFileOver(from, to);
    }

private:
    std::string path_;
};

// A step that can neither make its backup nor move the new file over the installed one (the folder
// refuses renames, as a share without delete rights does), with the copy then able to succeed or
// failing on a full disk: the installed file is never written over, the step's log ends with its
// failed copy and no rename back, and nothing is left at the backup's name or the temporary ones.
TEST(UpdateRun, AStepThatCanMakeNoBackupWritesNothingOverTheInstalledFile) {
    for (const std::string name : {"Reports\\a.fr3", "Pandex.exe"}) {
        for (const bool diskFull : {false, true}) {
            Installation install("no-backup");
            install.AddFamily({"a.fr3"});
            const std::string target = install.AppDir() + name;
            RenameRefused files(target);
            if (diskFull) files.FailAt(0, ERROR_DISK_FULL, FaultyFileSystem::Mode::DiskFull);
            const RunOutcome outcome = RunOn(install, files, install.SourceDir());
            const std::string where = name + (diskFull ? ", disk full" : "");
            EXPECT_EQ(install.Installed(name), install.OldContentOf(name)) << where;
            const std::vector<std::string> step = StepOf(install, outcome, name);
            ASSERT_EQ(step.size(), 3u) << where;
            // A template's new file is written before its move, which the full disk stops first.
            const DWORD error = diskFull && name == "Reports\\a.fr3" ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
            EXPECT_EQ(step[2], "Copying FAILED (" + SystemErrorText(error) + ")") << where;
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
            EXPECT_FALSE(install.HasTemporaryOf(name)) << where;
            EXPECT_FALSE(install.HasInstalled(BackupOf(name))) << where;
        }
    }
}

// Cut short during a copy, an earlier run left a partial file at the installed name and the whole
// one in its backup. Started again, the step fails after it has opened the new file: while it
// writes the new file (under its temporary name), or as it moves that file over the partial one
// (refused for good, or by a program that holds the file), each leaving the partial file and the
// whole backup as they were for a later run to complete; or as it deletes the stale backup once
// the new file is in, which leaves the new file whole beside the old one.
TEST(UpdateRun, AfterAnInterruptionAFailureOfTheNextRunKeepsTheOnlyWholeCopy) {
    const auto isCopy = [](const std::string& operation) { return operation.rfind("copy ", 0) == 0; };
    const auto isMove = [](const std::string& operation) {
        return operation.rfind("move over ", 0) == 0 || operation.rfind("rename ", 0) == 0;
    };
    struct Case {
        const char* failing;
        std::function<bool(const std::string&)> isIt;  // the step's first operation of the kind
        DWORD error;
        bool newFileIn;
    };
    const Case cases[] = {
        {"the new file's write", isCopy, ERROR_DISK_FULL, false},
        {"the move over the partial file, refused", isMove, ERROR_ACCESS_DENIED, false},
        {"the move over the partial file, held open", isMove, ERROR_SHARING_VIOLATION, false},
        {"the stale backup's deletion", nullptr, ERROR_ACCESS_DENIED, true},  // its last deletion of the backup
    };
    for (const std::string name : {"Reports\\a.fr3", "Pandex.exe"}) {
        for (const Case& c : cases) {
            const auto build = [&] {
                auto install = std::make_unique<Installation>("interrupted-then-failed");
                install->AddFamily({"a.fr3"});
                MoveFileA((install->AppDir() + name).c_str(), (install->AppDir() + BackupOf(name)).c_str());
                WriteTextFile(install->AppDir() + name, "partial");
                return install;
            };
            const std::unique_ptr<Installation> twin = build();
            FaultyFileSystem probe;
            RunOn(*twin, probe, twin->SourceDir());
            const auto& operations = probe.Operations();
            const auto open = std::find(operations.begin(), operations.end(), "open " + twin->SourceDir() + name);
            ASSERT_NE(open, operations.end()) << name;
            const auto next = std::find_if(open + 1, operations.end(), [](const std::string& operation) {
                return operation.rfind("open ", 0) == 0;
            });
            auto at = next;
            if (c.isIt) {
                at = std::find_if(open, next, c.isIt);
            } else {
                const std::string deletion = "delete " + twin->AppDir() + BackupOf(name);
                for (auto it = open; it != next; ++it) {
                    if (*it == deletion) at = it;
                }
            }
            ASSERT_NE(at, next) << name << ", " << c.failing;

            const std::unique_ptr<Installation> install = build();
            FaultyFileSystem files;
            files.FailAt(static_cast<int>(at - operations.begin()), c.error, FaultyFileSystem::Mode::Single);
            const RunOutcome outcome = RunOn(*install, files, install->SourceDir());
            const std::string where = name + ", failing " + c.failing + " (" + *at + ")";
            EXPECT_EQ(install->Installed(name), c.newFileIn ? install->NewContentOf(name) : "partial") << where;
            EXPECT_EQ(install->Installed(BackupOf(name)), install->OldContentOf(name)) << where;
            EXPECT_FALSE(install->HasTemporaryOf(name)) << where;
            const std::vector<std::string> step = StepOf(*install, outcome, name);
            ASSERT_EQ(step.size(), 3u) << where << ": no rename back";
            EXPECT_EQ(step[2], c.newFileIn ? "Copying OK" : "Copying FAILED (" + ErrorTextOf(c.error) + ")") << where;
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;

            RunOn(*install);
            EXPECT_EQ(install->Installed(name), install->NewContentOf(name)) << where;
            EXPECT_TRUE(install->NoBackupLeft()) << where;
        }
    }
}

// A run cut short as it wrote the new file under its temporary name left that file there. The
// next step of the name deletes it even where its own new file is missing or cannot be opened:
// the installed file and the backup stay as they were, and the step is one failed copy.
TEST(UpdateRun, ANewFileACutLeftAsideGoesEvenWhenTheSourceCannotBeOpened) {
    const std::string name = "Pandex.exe";
    for (const bool staleBackup : {false, true}) {
        for (const bool missing : {true, false}) {
            const std::string where = std::string(staleBackup ? "beside a stale backup" : "without a backup") +
                                      (missing ? ", the new file missing" : ", the new file held open");
            Installation install("left-aside");
            install.AddFamily({});
            if (staleBackup) {
                MoveFileA((install.AppDir() + name).c_str(), (install.AppDir() + BackupOf(name)).c_str());
                WriteTextFile(install.AppDir() + name, "partial");
            }
            WriteTextFile(install.AppDir() + TemporaryOf(name), "cut short");
            const std::string source = install.SourceDir() + name;
            if (missing) DeleteFileA(source.c_str());
            const KernelHandle held(
                missing ? INVALID_HANDLE_VALUE
                        : CreateFileA(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            const RunOutcome outcome = RunOn(install);

            std::vector<std::string> expected = Group(install, name);
            expected.push_back("Copying FAILED (" +
                               SystemErrorText(missing ? ERROR_FILE_NOT_FOUND : ERROR_SHARING_VIOLATION) + ")");
            expected.push_back(Group(install, "VaultDesk.exe")[0]);
            const auto at = std::find(outcome.log.begin(), outcome.log.end(), expected[0]);
            ASSERT_NE(at, outcome.log.end()) << where;
            ASSERT_GE(outcome.log.end() - at, 4) << where;
            EXPECT_EQ(std::vector<std::string>(at, at + 4), expected) << where;
            EXPECT_FALSE(install.HasTemporaryOf(name)) << where;
            EXPECT_EQ(install.Installed(name), staleBackup ? "partial" : install.OldContentOf(name)) << where;
            if (staleBackup) {
                EXPECT_EQ(install.Installed(BackupOf(name)), install.OldContentOf(name)) << where;
            } else {
                EXPECT_FALSE(PathExists(install.AppDir() + BackupOf(name))) << where;
            }
            EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
        }
    }
}

// Swaps the folder at an installed name for a hard link to a file outside the installation the
// moment the step opens its new file, after the listing saw the folder.
class FolderSwappedForALink : public Win32FileSystem {
public:
    FolderSwappedForALink(std::string folder, std::string outside, std::string source)
        : folder_(std::move(folder)), outside_(std::move(outside)), source_(std::move(source)) {}
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override {
        if (from == source_) {
            RemoveTree(folder_);
            swapped_ = CreateHardLinkA(folder_.c_str(), outside_.c_str(), nullptr) != 0;
        }
        return Win32FileSystem::OpenCopySource(from, source);
    }
    bool Swapped() const { return swapped_; }

private:
    std::string folder_;
    std::string outside_;
    std::string source_;
    bool swapped_ = false;
};

// A step that found a folder at the installed name opens nothing there: what took the name since
// (here a hard link to a file of another's) is never written through.
TEST(UpdateRun, AFolderAtTheInstalledNameSwappedForALinkIsNeverWrittenThrough) {
    Installation install("folder-swapped");
    install.AddFamily({});
    const std::string name = "Reports\\x.fr3";
    MakeFolder(install.AppDir() + name);
    install.AddSource(name, "new x");
    const std::string outside = install.Root() + "\\outside.txt";
    WriteTextFile(outside, "not the installation's");
    FolderSwappedForALink files(install.AppDir() + name, outside, install.SourceDir() + name);
    const RunOutcome outcome = RunOn(install, files, install.SourceDir());
    ASSERT_TRUE(files.Swapped());
    EXPECT_EQ(ReadTextFile(outside), "not the installation's");
    EXPECT_EQ(StepOf(install, outcome, name).back(), "Copying FAILED (" + SystemErrorText(ERROR_ACCESS_DENIED) + ")");
    EXPECT_FALSE(install.HasTemporaryOf(name));
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
}

// Where the new version's folder cannot be listed, the step cannot tell whether the named file's
// name reaches a second file there: it renames nothing, not even a backup that a cut left beside
// an empty installed name, whether or not the new file opens.
TEST(UpdateRun, AStepWhoseNewFolderCannotBeListedRenamesNothing) {
    for (const bool opens : {true, false}) {
        const auto build = [&] {
            auto install = std::make_unique<Installation>("unlisted-source");
            install->AddFamily({});
            MoveFileA((install->AppDir() + "ostrellib.exe").c_str(), (install->AppDir() + "_ostrellib.exe").c_str());
            if (!opens) DeleteFileA((install->SourceDir() + "ostrellib.exe").c_str());
            return install;
        };
        const std::unique_ptr<Installation> twin = build();
        FaultyFileSystem probe;
        RunOn(*twin, probe, twin->SourceDir());
        const auto& operations = probe.Operations();
        const auto listing = std::find(operations.begin(), operations.end(), "enumerate " + twin->SourceDir() + "*");
        ASSERT_NE(listing, operations.end());

        const std::unique_ptr<Installation> install = build();
        FaultyFileSystem files;
        files.FailAt(static_cast<int>(listing - operations.begin()), ERROR_ACCESS_DENIED,
                     FaultyFileSystem::Mode::Single);
        const RunOutcome outcome = RunOn(*install, files, install->SourceDir());
        const std::string where = opens ? "the new file opens" : "the new file is missing";
        EXPECT_FALSE(install->HasInstalled("ostrellib.exe")) << where;
        EXPECT_EQ(install->Installed("_ostrellib.exe"), install->OldContentOf("ostrellib.exe")) << where;
        const std::vector<std::string> step = StepOf(*install, outcome, "ostrellib.exe");
        ASSERT_EQ(step.size(), 3u) << where << ": no rename back";
        EXPECT_EQ(step[2],
                  "Copying FAILED (" + SystemErrorText(opens ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND) + ")")
            << where;
        EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
    }
}

// The temporary names: where something that cannot be removed holds the first (a folder of the
// user's, a file another program holds open), the new file goes through the second; where both
// are held, the step writes nothing and its reason names what is in the way. A leftover of a run
// cut short beside a template that the new version no longer has goes too.
TEST(UpdateRun, ATemporaryNameInTheWayLeavesTheOtherAndBothInTheWayAreNamed) {
    enum class InTheWay { Folder, HeldFile };
    for (const std::string name : {"Reports\\new.fr3", "Reports\\a.fr3", "Pandex.exe"}) {
        for (const InTheWay way : {InTheWay::Folder, InTheWay::HeldFile}) {
            for (const int held : {1, 2}) {
                Installation install("temporary-taken");
                install.AddFamily({"a.fr3"});
                install.AddSource("Reports\\new.fr3", "new Reports\\new.fr3");
                std::vector<KernelHandle> handles;
                for (int which = 0; which < held; ++which) {
                    const std::string path = install.AppDir() + TemporaryOf(name, which);
                    if (way == InTheWay::Folder) {
                        MakeFolder(path);
                    } else {
                        WriteTextFile(path, "held");
                        handles.emplace_back(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, 0, nullptr));
                    }
                }
                const RunOutcome outcome = RunOn(install);
                handles.clear();
                const std::string where = name + (way == InTheWay::Folder ? ", folders" : ", held files") + " at " +
                                          std::to_string(held) + " temporary names";
                const std::string old = name == "Reports\\new.fr3" ? "" : install.OldContentOf(name);
                EXPECT_EQ(install.Installed(name), held == 1 ? install.NewContentOf(name) : old) << where;
                const std::string what = way == InTheWay::Folder ? " by a folder" : " by a file that cannot be deleted";
                const std::string reason = "Copying FAILED (The temporary names are taken: " + install.AppDir() +
                                           TemporaryOf(name, 0) + what + ", " + install.AppDir() +
                                           TemporaryOf(name, 1) + what + ")";
                EXPECT_EQ(StepOf(install, outcome, name)[2], held == 1 ? "Copying OK" : reason) << where;
                EXPECT_FALSE(install.HasInstalled(BackupOf(name))) << where;
                EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
            }
        }
    }
}

// Its backup stays: with nothing at its name, it may be the template's only whole copy.
TEST(UpdateRun, ALeftoverBesideATemplateTheNewVersionNoLongerHasGoesAndItsBackupStays) {
    Installation install("leftover-gone");
    install.AddFamily({"a.fr3"});
    const std::string leftover = install.AppDir() + TemporaryOf("Reports\\gone.fr3");
    WriteTextFile(leftover, "cut short");
    const std::string backup = install.AppDir() + "Reports\\_gone.fr3";
    WriteTextFile(backup, "old gone.fr3");
    const std::string folder = install.AppDir() + TemporaryOf("Reports\\other.fr3");
    MakeFolder(folder);
    const std::string users = install.AppDir() + "Reports\\~mine.updating";
    WriteTextFile(users, "the user's");
    const RunOutcome outcome = RunOn(install);
    EXPECT_FALSE(PathExists(leftover));
    EXPECT_EQ(ReadTextFile(backup), "old gone.fr3");
    EXPECT_TRUE(PathExists(folder)) << "a folder is the user's";
    EXPECT_EQ(ReadTextFile(users), "the user's");
    EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "Copying OK"), 1 + 8);
}

// A new template's name as long as a name may be: its temporary name is short, so it gets in.
TEST(UpdateRun, ANewTemplateWithTheLongestNameGetsIn) {
    for (const std::size_t length : {247u, 251u}) {
        Installation install("long-name");
        install.AddFamily({});
        const std::string name = "Reports\\" + std::string(length - 4, 'l') + ".fr3";
        install.AddSource(name, "new, long");
        const RunOutcome outcome = RunOn(install);
        EXPECT_EQ(install.Installed(name), "new, long") << length;
        EXPECT_EQ(StepOf(install, outcome, name).back(), "Copying OK") << length;
    }
}

// Cut short as it writes a named file, a run writes it under its temporary name: the installed
// name is empty beside its whole backup, never part of a file. A later run from a version that
// lacks the named files brings the backup back; one with them completes.
TEST(UpdateRun, ACutDuringANamedFilesCopyLeavesNoPartOfItAndALaterRunBringsItBack) {
    struct Cut {};
    class CutInTheCopy : public Win32FileSystem {
    public:
        explicit CutInTheCopy(std::string source) : source_(std::move(source)) {}
        Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override {
            cutting_ = from == source_;
            return Win32FileSystem::OpenCopySource(from, source);
        }
        Error WriteCopy(CopySource& source, const std::string& to) override {
            if (!cutting_) return Win32FileSystem::WriteCopy(source, to);
            WriteTextFile(to, "part of");
            throw Cut{};
        }

    private:
        std::string source_;
        bool cutting_ = false;
    };
    for (const bool laterSourceHasIt : {false, true}) {
        const std::string name = "ostrellib.exe";
        Installation install("cut-in-copy");
        install.AddFamily({});
        {
            CutInTheCopy files(install.SourceDir() + name);
            EXPECT_THROW(RunOn(install, files, install.SourceDir()), Cut);
        }
        EXPECT_NE(install.HasInstalled(name) ? install.Installed(name) : "", "part of") << "part of a file at its name";
        if (!laterSourceHasIt) {
            for (const NamedFile& file : NamedFiles)
                DeleteFileA((install.SourceDir() + file.subfolder + file.name).c_str());
        }
        const RunOutcome outcome = RunOn(install);
        const std::string where = laterSourceHasIt ? "a later source with it" : "a later source without it";
        EXPECT_EQ(install.Installed(name), laterSourceHasIt ? install.NewContentOf(name) : install.OldContentOf(name))
            << where;
        EXPECT_TRUE(install.NoBackupLeft()) << where;
        EXPECT_FALSE(install.HasTemporaryOf(name)) << where;
        EXPECT_EQ(CheckRunLines(outcome.log, 0), "") << where;
    }
}

// A name that reaches two files of its folder (letter-case twins on a folder that tells case
// apart, made on the Linux side) in the installation or in the new version: the step touches
// neither, and fails with its reason; the new version's twins are one step. (One folder a test:
// CTest runs each alone.)
void ExpectTwinsToStayAsTheyWere(bool inSource) {
    Installation install("twin-names");
    install.AddFamily({"a.fr3"});
    const std::string folder = (inSource ? install.SourceDir() : install.AppDir()) + "Reports";
    if (UnixPath(folder).empty()) GTEST_SKIP() << "names that differ only in letter case need Wine's Linux side";
    OnLinux("printf twin > " + InQuotes(UnixPath(folder) + "/A.fr3"));
    const RunOutcome outcome = RunOn(install);
    EXPECT_EQ(FolderEntries(install.AppDir() + "Reports").size(), inSource ? 1u : 2u);
    EXPECT_EQ(ReadTextFile(install.AppDir() + "Reports\\a.fr3"), install.OldContentOf("Reports\\a.fr3"));
    if (!inSource) {
        EXPECT_EQ(ReadTextFile(folder + "\\A.fr3"), "twin");
    }
    // The twins' step takes the spelling the listing gives first.
    const bool upperFirst =
        std::find(outcome.log.begin(), outcome.log.end(), Group(install, "Reports\\A.fr3")[0]) != outcome.log.end();
    const std::vector<std::string> step = StepOf(install, outcome, upperFirst ? "Reports\\A.fr3" : "Reports\\a.fr3");
    ASSERT_EQ(step.size(), 3u);
    EXPECT_EQ(step[2], "Copying FAILED (More than one file of the folder answers to this name)");
    EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), step[0]), 1) << "one step";
    const auto steps = std::count(outcome.log.begin(), outcome.log.end(), Group(install, "Reports\\a.fr3")[0]) +
                       std::count(outcome.log.begin(), outcome.log.end(), Group(install, "Reports\\A.fr3")[0]);
    EXPECT_EQ(steps, 1) << "the twins are one step";
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
}

// A backup that a run cut short between its rename and its copy left alone stays where it is
// when the new version lists the name twice: that step renames nothing back either.
TEST(UpdateRun, TwinNamesInTheNewVersionLeaveABackupWithoutItsFileWhereItIs) {
    Installation install("twin-names");
    install.AddFamily({"a.fr3"});
    const std::string name = "Reports\\a.fr3";
    const std::string folder = install.SourceDir() + "Reports";
    if (UnixPath(folder).empty()) GTEST_SKIP() << "names that differ only in letter case need Wine's Linux side";
    MoveFileA((install.AppDir() + name).c_str(), (install.AppDir() + BackupOf(name)).c_str());
    OnLinux("printf twin > " + InQuotes(UnixPath(folder) + "/A.fr3"));
    const RunOutcome outcome = RunOn(install);
    EXPECT_FALSE(PathExists(install.AppDir() + name));
    EXPECT_EQ(install.Installed(BackupOf(name)), install.OldContentOf(name));
    const bool upperFirst =
        std::find(outcome.log.begin(), outcome.log.end(), Group(install, "Reports\\A.fr3")[0]) != outcome.log.end();
    std::vector<std::string> expected = Group(install, upperFirst ? "Reports\\A.fr3" : name);
    expected.push_back("Copying FAILED (More than one file of the folder answers to this name)");
    expected.push_back(Group(install, "doc\\ostrel.chm")[0]);
    const auto at = std::find(outcome.log.begin(), outcome.log.end(), expected[0]);
    ASSERT_GE(outcome.log.end() - at, 4);
    EXPECT_EQ(std::vector<std::string>(at, at + 4), expected);
    EXPECT_EQ(CheckRunLines(outcome.log, 0), "");
}

TEST(UpdateRun, TwinNamesInTheInstallationStayAsTheyWere) { ExpectTwinsToStayAsTheyWere(false); }
TEST(UpdateRun, TwinNamesInTheNewVersionAreOneStepThatTouchesNothing) { ExpectTwinsToStayAsTheyWere(true); }

}  // namespace
