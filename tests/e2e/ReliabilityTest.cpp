#include "core/NamedFiles.h"
#include "support/BriefLock.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

// The built updater against what real installations meet: a process killed part-way, files
// held open by other programs, odd attributes, odd paths.
namespace {

std::vector<std::string> ManyTemplates(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("report" + std::to_string(i) + ".fr3");
    return names;
}

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

bool LogHas(const UpdaterInstallation& install, const std::string& text) {
    return install.LogBytes().find(text) != std::string::npos;
}

// ---- killed part-way, then started again

constexpr int KillTemplates = 1500;
constexpr int KillPoints = 16;

class KilledRun : public ::testing::TestWithParam<int> {};

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The points spread over the whole run by how much of its log has reached the disk, from the
// start of the process to the end of the run, each a few milliseconds apart from the next.
TEST_P(KilledRun, StartedAgainTheUpdateCompletesAndNothingIsLost) {
    const int point = GetParam();
    UpdaterInstallation install("killed", ManyTemplates(KillTemplates));
    std::map<std::string, std::string> newContent;
    for (const auto& [name, old] : install.Before()) newContent[name] = install.NewContentOf(name);
    std::uint64_t fullLog = 0;
    for (const auto& [name, content] : install.Before()) fullLog += install.SucceededGroup(name).size();
    const std::uint64_t killAt = fullLog * point / (KillPoints - 1);
    std::string where = "killed at " + std::to_string(killAt) + " of " + std::to_string(fullLog) + " log bytes";
    {
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + Arguments(install));
        const DWORD start = GetTickCount();
        while (FileSize(install.AppDir() + "OstrelUpdater.log") < killAt && updater.WaitForExit(2) == STILL_ACTIVE &&
               GetTickCount() - start < RunLimitMs) {
        }
        Sleep(3 * (point % 4));
        updater.Kill();
    }
    KillProcessesUnder(install.Root());
    DeleteFileA((install.AppDir() + "started.log").c_str());
    const bool lackingSource = point % 2 == 1;
    if (lackingSource) {
        where += ", the source lacking the named files";
        for (const NamedFile& file : NamedFiles)
            DeleteFileA((install.SourceDir() + file.subfolder + file.name).c_str());
    }
    // Where the first run was cut short in the main program's step and the source now lacks it,
    // the main program's name may hold nothing, or a partial file: the run then ends with the
    // error box, which says so.
    ChildProcess again(install.Updater(), Quote(install.Updater()) + Arguments(install));
    bool boxShown = false;
    ASSERT_EQ(again.WaitForExitClosingBoxes(RunLimitMs, boxShown), 0u) << where;
    if (boxShown) {
        EXPECT_TRUE(lackingSource) << where;
        EXPECT_TRUE(LogHas(install, "Starting program: " + Quote(install.AppDir() + "ostrellib.exe") + " FAILED ("))
            << where;
    }
    for (const auto& [name, old] : install.Before()) {
        if (lackingSource)
            EXPECT_TRUE(install.NothingLostOf(name, newContent[name])) << where << ": " << name;
        else
            EXPECT_EQ(install.Installed(name), newContent[name]) << where << ": " << name;
    }
    if (!lackingSource) {
        EXPECT_TRUE(install.NoBackupLeft()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, KilledRun, ::testing::Range(0, KillPoints));

// ---- files held by other programs, attributes

// Held open by this test without sharing: every step on it fails, and the file stays as it was.
TEST(Locks, ANamedFileHeldOpenWithoutSharingIsLeftAsItWas) {
    UpdaterInstallation install("locked-named");
    const std::string target = install.AppDir() + "VaultDesk.exe";
    KernelHandle lock(CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    lock.reset();
    EXPECT_EQ(install.Installed("VaultDesk.exe"), install.OldContentOf("VaultDesk.exe"));
    // The rename to the backup was refused: the step writes nothing, and names no rename back.
    EXPECT_TRUE(LogHas(install, "Copying file: " + Quote(install.SourceDir() + "VaultDesk.exe") + " to " +
                                    Quote(target) + "\r\nCopying FAILED (" + SystemErrorText(ERROR_SHARING_VIOLATION) +
                                    ")\r\n"));
    EXPECT_FALSE(
        LogHas(install, "Renaming file: " + Quote(install.AppDir() + "_VaultDesk.exe") + " to " + Quote(target)));
    EXPECT_EQ(install.Installed("Pandex.exe"), install.NewContentOf("Pandex.exe"));
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// ---- brief locks: a file held for 300 ms at its step, as a scanner or an indexer holds it

constexpr DWORD ScannerMs = 300;
constexpr std::size_t LargeFile = 32u << 20;

// VaultDesk.exe's step meets a lock. A lock on the installed file is taken while the large
// Pandex.exe before it is copied, and must be in place before the step's rename; one on the
// backup is taken the moment the rename makes it, while the large new VaultDesk.exe is copied.
// (A step whose new file cannot be opened makes no backup; a rename back that meets a lock is
// in the run tests.)
TEST(BriefLocks, AStepThatMeetsALockGoesOnOnceItIsLetGoAndLogsAsWithoutIt) {
    struct Case {
        const char* what;
        bool onBackup;
        DWORD share;
    };
    const Case cases[] = {
        {"the backup, held from the moment it is made", true, FILE_SHARE_READ},
        {"the installed file, held with read sharing", false, FILE_SHARE_READ},
        {"the installed file, held with read and write sharing", false, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    const std::string name = "VaultDesk.exe";
    const std::string newContent = std::string(LargeFile, 'v');
    for (const Case& c : cases) {
        // The moment between the rename and the rename back lasts a millisecond or two: on a busy
        // machine the lock's thread may miss it, and the run is then made again.
        std::optional<UpdaterInstallation> tried;
        std::uint64_t installedFile = 0;
        bool held = false;
        int attempt = 0;
        for (; attempt < 10 && !held; ++attempt) {
            UpdaterInstallation& install = tried.emplace("brief-lock");
            const std::string target = install.AppDir() + name;
            const std::string backup = install.AppDir() + BackupOf(name);
            const std::string renaming = "Renaming file: " + Quote(target);
            const std::string copyingBefore = "Copying file: " + Quote(install.SourceDir() + "Pandex.exe");
            WriteTextFile(install.SourceDir() + "Pandex.exe", std::string(LargeFile, 'p'));
            WriteTextFile(install.SourceDir() + name, newContent);
            installedFile = FileIdentity(target);

            std::optional<BriefLock> lock;
            if (c.onBackup)
                lock.emplace(backup, c.share, ScannerMs, nullptr);
            else
                lock.emplace(
                    target, c.share, ScannerMs, [&] { return LogHas(install, copyingBefore); },
                    [&] { return LogHas(install, renaming); });
            ASSERT_EQ(install.Run(Arguments(install)), 0u) << c.what;
            held = lock->Held();
        }
        ASSERT_TRUE(held) << c.what << ": the lock never came in time to meet the step";
        std::printf("%s: the lock met the step in run %d\n", c.what, attempt);
        const UpdaterInstallation& install = *tried;
        const std::string target = install.AppDir() + name;

        EXPECT_EQ(install.LogBytes(), install.ExpectedLog(Arguments(install), "")) << c.what;
        EXPECT_TRUE(install.Installed(name) == newContent) << c.what;
        EXPECT_NE(FileIdentity(target), installedFile) << c.what << ": copied over in place, without a backup";
        EXPECT_TRUE(install.NoBackupLeft()) << c.what;
    }
}

// A lock held through the whole run outlasts the pauses: the step fails as it would at once,
// and the installed file stays whole under its name. The copy asks for the file alone, so even a
// lock that shares writing keeps it from being written over in place.
TEST(BriefLocks, ALockThatOutlastsThePausesLeavesTheInstalledFileWhole) {
    for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        UpdaterInstallation install("long-lock");
        const std::string target = install.AppDir() + "Pandex.exe";
        KernelHandle lock(CreateFileA(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        ASSERT_EQ(install.Run(Arguments(install)), 0u);
        lock.reset();
        EXPECT_EQ(install.Installed("Pandex.exe"), install.OldContentOf("Pandex.exe")) << share;
        // The rename to the backup fails for good: nothing is written, and no rename back logged.
        EXPECT_TRUE(LogHas(install, "Copying file: " + Quote(install.SourceDir() + "Pandex.exe") + " to " +
                                        Quote(target) + "\r\nCopying FAILED (" +
                                        SystemErrorText(ERROR_SHARING_VIOLATION) + ")\r\n"))
            << share;
        EXPECT_FALSE(
            LogHas(install, "Renaming file: " + Quote(install.AppDir() + "_Pandex.exe") + " to " + Quote(target)))
            << share;
        EXPECT_EQ(install.Installed("VaultDesk.exe"), install.NewContentOf("VaultDesk.exe"));
        EXPECT_TRUE(install.NoBackupLeft()) << share;
    }
}

// The main program usually starts the updater and ends a moment later; while it still runs, its
// file can be renamed but not deleted, so its backup stays until the next update.
TEST(Locks, TheMainProgramStillRunningIsReplacedBesideItsBackup) {
    UpdaterInstallation install("main-running");
    const std::string installed = install.AppDir() + "ostrellib.exe";
    CopyFileA(BuiltProgram("standin_main.exe").c_str(), installed.c_str(), FALSE);
    const std::string old = ReadTextFile(installed) + "old";
    WriteTextFile(installed, old);
    StartOptions stay;
    stay.extraEnvironment = {"OSTREL_STANDIN_STAY_MS=15000"};
    ChildProcess running(installed, Quote(installed), stay);
    ASSERT_EQ(install.MainProgramStarts(30000).size(), 1u);

    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    EXPECT_EQ(install.Installed("ostrellib.exe"), install.NewContentOf("ostrellib.exe"));
    EXPECT_EQ(install.Installed("_ostrellib.exe"), old);
    EXPECT_TRUE(LogHas(install, "Copying file: " + Quote(install.SourceDir() + "ostrellib.exe") + " to " +
                                    Quote(installed) + "\r\nCopying OK\r\n"));
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 2u);
}

TEST(Locks, ATemplateHeldOpenWithDeleteSharingIsReplaced) {
    UpdaterInstallation install("template-shared");
    const std::string target = install.AppDir() + "Reports\\a.fr3";
    KernelHandle held(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    held.reset();
    EXPECT_EQ(install.Installed("Reports\\a.fr3"), install.NewContentOf("Reports\\a.fr3"));
    EXPECT_TRUE(LogHas(install, "Copying OK"));
    EXPECT_TRUE(install.NoBackupLeft());
}

TEST(Locks, ReadOnlyAndHiddenInstalledFilesAreReplaced) {
    UpdaterInstallation install("attributes");
    SetFileAttributesA((install.AppDir() + "cc3260mt.dll").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((install.AppDir() + "cc3270mt.dll").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((install.AppDir() + "Reports\\a.fr3").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.LogBytes().find("FAILED"), std::string::npos);
}

// Installed from read-only media, every file is read-only, and so is its backup at the next
// update: the backups go all the same, and every later update is protected as the first.
TEST(Locks, UpdatesAfterOneFromReadOnlyMediaLeaveNoBackup) {
    UpdaterInstallation install("read-only-media");
    std::vector<std::string> sourceFiles;
    for (const auto& [name, content] : install.Before()) sourceFiles.push_back(install.SourceDir() + name);
    for (const int update : {1, 2, 3}) {
        for (const std::string& file : sourceFiles) {
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (file.find("ostrellib.exe") == std::string::npos)
                WriteTextFile(file, "update " + std::to_string(update));
            if (update == 1) SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        ASSERT_EQ(install.Run(Arguments(install)), 0u) << "update " << update;
        for (const std::string& file : sourceFiles) {
            const std::string name = file.substr(install.SourceDir().size());
            EXPECT_EQ(install.Installed(name), ReadTextFile(file)) << "update " << update << ": " << name;
            if (update == 1) {
                EXPECT_TRUE(IsReadOnly(install.AppDir() + name)) << name;
            }
        }
        EXPECT_TRUE(install.NoBackupLeft()) << "update " << update;
        // The next update replaces the main program, which must have ended by then.
        ASSERT_EQ(install.MainProgramStarts(30000).size(), 1u) << "update " << update;
        KillProcessesUnder(install.Root());
        DeleteFileA((install.AppDir() + "started.log").c_str());
        EXPECT_EQ(install.LogBytes().find("FAILED"), std::string::npos) << "update " << update;
    }
}

// The run goes on without a log when the old one cannot be replaced.
TEST(Locks, AnOldLogHeldOpenLeavesTheRunWithoutALog) {
    UpdaterInstallation install("log-held");
    const std::string logPath = install.AppDir() + "OstrelUpdater.log";
    WriteTextFile(logPath, "the log of an earlier run");
    KernelHandle held(CreateFileA(logPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    held.reset();
    EXPECT_EQ(install.LogBytes(), "the log of an earlier run");
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// ---- paths

TEST(Paths, SpacesPercentSignsAndWesternLettersReachTheLogByteForByte) {
    if (GetACP() != 1252) GTEST_SKIP() << "the log's bytes are those of code page 1252";
    UpdaterInstallation plain("odd-paths");
    // The same installation, moved to folders whose names hold all of these.
    const std::string root = plain.Root() + "\\Ostrel 100% caf\u00E9";
    const std::string appDir = root + "\\inst %PATH% \u00FC\\";
    const std::string sourceDir = root + "\\new version \u00C6\u00F8\\";
    MakeFolder(root);
    ASSERT_TRUE(RenameTestFile(plain.AppDir(), appDir));
    ASSERT_TRUE(RenameTestFile(plain.SourceDir(), sourceDir));

    const std::string updater = appDir + "OstrelUpdater.exe";
    const std::string commandLine = Quote(updater) + " " + Quote(sourceDir);
    ChildProcess run(updater, commandLine);
    ASSERT_EQ(run.WaitForExit(RunLimitMs), 0u);
    const std::string log = ReadTextFile(appDir + "OstrelUpdater.log");
    const std::string loggedRoot = plain.Root() + "\\Ostrel 100% caf\xE9";
    const std::string loggedAppDir = loggedRoot + "\\inst %PATH% \xFC\\";
    const std::string loggedSourceDir = loggedRoot + "\\new version \xC6\xF8\\";
    EXPECT_EQ(log.rfind("TfmUpdater::FormCreate\r\n" + Quote(loggedAppDir + "OstrelUpdater.exe") + " " +
                            Quote(loggedSourceDir) + "\r\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("Copying file: " + Quote(loggedSourceDir + "Pandex.exe") + " to " +
                       Quote(loggedAppDir + "Pandex.exe") + "\r\nCopying OK\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(ReadTextFile(appDir + "Reports\\a.fr3"), plain.NewContentOf("Reports\\a.fr3"));
    EXPECT_EQ(LogLines(WaitForFile(appDir + "started.log", 30000)).size(), 1u);
}

// Past 260 characters the system refuses most operations on a path: whatever it refuses, the
// installed file keeps its content and the log names the path whole.
TEST(Paths, TargetsLongerThan260CharactersLoseNothing) {
    UpdaterInstallation install("long-paths");
    const std::string name = std::string(250 - install.AppDir().size() - 8, 'x') + ".fr3";
    const std::string longName = std::string(300 - install.AppDir().size() - 8, 'y') + ".fr3";
    install.AddSource("Reports\\" + name, "new short");
    install.AddInstalled("Reports\\" + name, "old short");
    install.AddSource("Reports\\" + longName, "new long");  // may not be written: that is the point
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    EXPECT_EQ(install.Installed("Reports\\" + name), "new short");
    const std::string longTarget = install.AppDir() + "Reports\\" + longName;
    EXPECT_GT(longTarget.size(), 260u);
    const std::string log = install.LogBytes();
    EXPECT_NE(log.find("Renaming file: " + Quote(longTarget)), std::string::npos);
    const std::string now = install.Installed("Reports\\" + longName);
    EXPECT_TRUE(now.empty() || now == "new long") << now;
    for (const NamedFile& file : NamedFiles) {
        const std::string named = std::string(file.subfolder) + file.name;
        EXPECT_EQ(install.Installed(named), install.NewContentOf(named));
    }
}

TEST(Paths, ASourceOnAMissingDriveChangesNothing) {
    UpdaterInstallation install("missing-drive");
    DWORD drives = GetLogicalDrives();
    char letter = 'Q';
    while (letter > 'D' && (drives & (1u << (letter - 'A')))) --letter;
    ASSERT_EQ(install.Run(std::string(" ") + letter + ":\\ostrel\\"), 0u);
    for (const auto& [name, content] : install.Before()) EXPECT_EQ(install.Installed(name), content) << name;
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_TRUE(LogHas(install, "Copying FAILED ("));
    EXPECT_EQ(install.LogBytes().find("Copying OK"), std::string::npos);
}

}  // namespace
