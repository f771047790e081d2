#include "base/Handles.h"
#include "core/RunFolders.h"
#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"
#include "system/InstallationClaim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>

// One run per installation, whichever way a second start reaches it: another drive letter, a
// symbolic link, another workstation (a second Wine prefix with a wineserver of its own); and two
// installations whose folders differ only in letter case each get their run.
namespace {

constexpr int Templates = 1500;

std::vector<std::string> ManyTemplates(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("t" + std::to_string(i) + ".fr3");
    return names;
}

// Until the run of updater has copied a file, or has ended.
void WaitForTheFirstCopy(const UpdaterInstallation& install, ChildProcess& updater) {
    const DWORD start = GetTickCount();
    while (install.LogBytes().find("Copying OK") == std::string::npos && updater.WaitForExit(0) == STILL_ACTIVE &&
           GetTickCount() - start < RunLimitMs)
        Sleep(5);
}

// The run of folder (an installation's AppDir) completed on its own: every line once, every file
// new, no backup and no claim file left (but taken, what took a claim file's name), the main
// program started once.
void ExpectOneWholeRun(const UpdaterInstallation& install, const std::string& folder, const std::string& taken = "") {
    const std::vector<std::string> log = LogLines(ReadTextFile(folder + "OstrelUpdater.log"));
    const auto start = std::find(log.begin(), log.end(), "START");
    ASSERT_EQ(start - log.begin(), 4) << folder;
    EXPECT_EQ(log[0], "TfmUpdater::FormCreate") << folder;
    EXPECT_EQ(log[2], "TfmUpdater::FormShow 1") << folder;
    EXPECT_EQ(log[3], "TfmUpdater::FormShow 2") << folder;
    EXPECT_EQ(CheckRunLines(log, static_cast<std::size_t>(start - log.begin())), "") << folder;
    EXPECT_EQ(std::count(log.begin(), log.end(), "Copying OK"), static_cast<long>(install.Before().size())) << folder;
    EXPECT_EQ(log.end() - start, static_cast<long>(1 + 3 * install.Before().size())) << folder;
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(ReadTextFile(folder + name), install.NewContentOf(name)) << folder << name;
    for (const std::string& claimFolder : FoldersARunWritesIn(folder)) {
        for (const char* name : {InstallationClaim::FileName, InstallationClaim::OtherFileName})
            EXPECT_TRUE(claimFolder + name == taken || !PathExists(claimFolder + name)) << claimFolder << name;
    }
    for (const std::string& name : FolderEntries(folder + "Reports"))
        EXPECT_NE(name[0], '_') << folder << "Reports\\" << name;
    Sleep(1000);
    EXPECT_EQ(LogLines(WaitForFile(folder + "started.log", 30000)).size(), 1u) << folder << ": main program starts";
}

enum class Way { DriveLetter, SymbolicLink, OtherWorkstation };

// A second start through way while a run is under way on the installation.
void StartTwice(Way way) {
    const char* otherPrefix = std::getenv("OSTREL_TEST_OTHER_PREFIX");
    UpdaterInstallation install("claim-path", ManyTemplates(Templates));
    const std::string unixFolder = UnixPath(install.AppDir());
    ASSERT_FALSE(unixFolder.empty());

    std::string drive;  // mapped for this test, and taken away at its end
    struct Unmap {
        std::string& drive;
        ~Unmap() {
            if (!drive.empty()) OnLinux("rm -f \\\"$WINEPREFIX/dosdevices/" + drive + "\\\"");
        }
    } unmap{drive};
    if (way == Way::DriveLetter) {
        const DWORD drives = GetLogicalDrives();
        char letter = 'P';
        while (letter > 'D' && (drives & (1u << (letter - 'A')))) --letter;
        OnLinux("ln -sfn " + InQuotes(unixFolder) + " \\\"$WINEPREFIX/dosdevices/" + char(letter + 32) + ":\\\"");
        drive = std::string(1, char(letter + 32)) + ":";
    }
    if (way == Way::SymbolicLink)
        OnLinux("ln -s " + InQuotes(unixFolder) + " " + InQuotes(UnixPath(install.Root()) + "/link"));

    const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
    ChildProcess first(install.Updater(), commandLine);
    WaitForTheFirstCopy(install, first);

    if (way == Way::OtherWorkstation) {
        // That machine reaches the installation as a folder of its own Z: drive.
        std::string source = "Z:" + UnixPath(install.SourceDir()) + "/";
        std::replace(source.begin(), source.end(), '/', '\\');
        const std::string exitFile = UnixPath(install.Root()) + "/second.exit";
        OnLinux("WINEPREFIX=" + InQuotes(otherPrefix) + " wine " + InQuotes(unixFolder + "/OstrelUpdater.exe") + " " +
                InQuotes(source) + "; echo $? > " + InQuotes(exitFile));
        EXPECT_EQ(ReadTextFile(install.Root() + "\\second.exit"), "0\n");
    } else {
        const std::string updater =
            way == Way::DriveLetter ? drive + "\\OstrelUpdater.exe" : install.Root() + "\\link\\OstrelUpdater.exe";
        ASSERT_TRUE(PathExists(updater)) << updater;
        ChildProcess second(updater, Quote(updater) + " " + Quote(install.SourceDir()));
        ASSERT_TRUE(second.Started()) << updater;
        EXPECT_EQ(second.WaitForExit(30000), 0u) << updater;
    }
    EXPECT_EQ(first.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the first run ended before the second start";

    ASSERT_EQ(first.WaitForExit(RunLimitMs), 0u);
    const std::vector<std::string> log = LogLines(install.LogBytes());
    ASSERT_GT(log.size(), 4u);
    EXPECT_EQ(log[1], commandLine) << "the second start wrote the log";
    ExpectOneWholeRun(install, install.AppDir());
}

TEST(Claim, ASecondStartThroughAnotherDriveLetterEndsAtOnce) { StartTwice(Way::DriveLetter); }

TEST(Claim, ASecondStartThroughASymbolicLinkEndsAtOnce) { StartTwice(Way::SymbolicLink); }

TEST(OtherWorkstation, ASecondStartFromAnotherWorkstationEndsAtOnce) {
    if (!std::getenv("OSTREL_TEST_OTHER_PREFIX"))
        GTEST_SKIP() << "needs OSTREL_TEST_OTHER_PREFIX: run as scripts/test -R e2e_other_workstation "
                        "(tests/e2e/with-other-workstation makes the second prefix)";
    StartTwice(Way::OtherWorkstation);
}

// On a folder that tells letter case apart, "inst" and "INST" are two installations.
TEST(Claim, TwoInstallationsWhoseFoldersDifferOnlyInCaseEachGetTheirRun) {
    UpdaterInstallation install("claim-case", ManyTemplates(600));
    const std::string root = UnixPath(install.Root());
    OnLinux("cp -a " + InQuotes(root + "/inst") + " " + InQuotes(root + "/INST"));
    const std::string other = install.Root() + "\\INST\\";
    WriteTextFile(install.AppDir() + "only-here", "");
    ASSERT_TRUE(PathExists(other + "OstrelUpdater.exe"));
    ASSERT_FALSE(PathExists(other + "only-here")) << "the folder does not tell letter case apart";
    DeleteFileA((install.AppDir() + "only-here").c_str());

    ChildProcess first(install.Updater(), Quote(install.Updater()) + " " + Quote(install.SourceDir()));
    WaitForTheFirstCopy(install, first);
    ChildProcess second(other + "OstrelUpdater.exe",
                        Quote(other + "OstrelUpdater.exe") + " " + Quote(install.SourceDir()));
    ASSERT_EQ(first.WaitForExit(RunLimitMs), 0u);
    ASSERT_EQ(second.WaitForExit(RunLimitMs), 0u);
    ExpectOneWholeRun(install, install.AppDir());
    ExpectOneWholeRun(install, other);
}

// Where the claim's file is taken (a folder of its name; a file that another program holds open
// and shares with nobody), the run goes ahead, and a second start during it still ends at once.
TEST(Claim, WhereItsFileIsTakenARunGoesAheadAndASecondStartStillEndsAtOnce) {
    for (const bool byAFolder : {true, false}) {
        UpdaterInstallation install(byAFolder ? "claim-folder" : "claim-held", ManyTemplates(600));
        const std::string claimFile = install.AppDir() + InstallationClaim::FileName;
        KernelHandle held;
        if (byAFolder)
            MakeFolder(claimFile);
        else
            held.reset(
                CreateFileA(claimFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(byAFolder || held) << GetLastError();

        const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
        ChildProcess first(install.Updater(), commandLine);
        WaitForTheFirstCopy(install, first);
        ChildProcess second(install.Updater(), commandLine);
        EXPECT_EQ(second.WaitForExit(30000), 0u) << byAFolder;
        EXPECT_EQ(first.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << byAFolder << ": no run, or two";
        ASSERT_EQ(first.WaitForExit(RunLimitMs), 0u) << byAFolder;
        ExpectOneWholeRun(install, install.AppDir(), claimFile);
        EXPECT_EQ(IsFolder(claimFile), byAFolder);
        EXPECT_TRUE(PathExists(claimFile)) << byAFolder;
    }
}

// A read-only installation folder whose Reports may be written (another share mounted there):
// a second start ends at once, the claim holding in Reports.
TEST(Claim, OnAReadOnlyInstallationWhoseReportsCanBeWrittenASecondStartEndsAtOnce) {
    UpdaterInstallation install("claim-reports-only", ManyTemplates(600));
    const std::string folder = InQuotes(UnixPath(install.AppDir()));
    const std::string reports = InQuotes(UnixPath(install.AppDir() + "Reports"));
    const std::string writable = InQuotes(UnixPath(install.Root()) + "/reports");
    OnLinux("mv " + reports + " " + writable + " && mkdir " + reports + " && mount --bind " + folder + " " + folder +
            " && mount -o remount,bind,ro " + folder + " " + folder + " && mount --bind " + writable + " " + reports);
    struct Unmount {
        std::string folder, reports, writable;
        ~Unmount() {
            OnLinux("umount " + reports + "; umount " + folder + "; rmdir " + reports + " && mv " + writable + " " +
                    reports);
        }
    } unmount{folder, reports, writable};
    if (CreateDirectoryA((install.AppDir() + "probe").c_str(), nullptr)) {
        RemoveDirectoryA((install.AppDir() + "probe").c_str());
        GTEST_SKIP() << "the installation could not be made read-only (mounting needs root)";
    }
    ASSERT_TRUE(CreateDirectoryA((install.AppDir() + "Reports\\probe").c_str(), nullptr));
    RemoveDirectoryA((install.AppDir() + "Reports\\probe").c_str());

    const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
    ChildProcess first(install.Updater(), commandLine);
    // No log here: the run has begun once the first template is new.
    const std::string firstTemplate = "Reports\\t0.fr3";
    const DWORD start = GetTickCount();
    while (install.Installed(firstTemplate) != install.NewContentOf(firstTemplate) &&
           first.WaitForExit(0) == STILL_ACTIVE && GetTickCount() - start < RunLimitMs)
        Sleep(5);
    ChildProcess second(install.Updater(), commandLine);
    EXPECT_EQ(second.WaitForExit(30000), 0u);
    EXPECT_EQ(first.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the first run ended before the second start";
    ASSERT_EQ(first.WaitForExit(RunLimitMs), 0u);
    for (const std::string& name : ManyTemplates(600)) {
        EXPECT_EQ(install.Installed("Reports\\" + name), install.NewContentOf("Reports\\" + name)) << name;
    }
    EXPECT_EQ(FolderEntries(install.AppDir() + "Reports").size(), 600u) << "a backup or a claim file is left";
}

// Where the folder cannot hold the claim's file, the run goes ahead: it can change nothing there.
TEST(Claim, OnAReadOnlyInstallationTheRunGoesAheadAndChangesNothing) {
    UpdaterInstallation install("claim-read-only");
    const std::string folder = InQuotes(UnixPath(install.AppDir()));
    OnLinux("mount --bind " + folder + " " + folder + " && mount -o remount,bind,ro " + folder + " " + folder);
    struct Unmount {
        std::string folder;
        ~Unmount() { OnLinux("umount " + folder); }
    } unmount{folder};
    if (CreateDirectoryA((install.AppDir() + "probe").c_str(), nullptr)) {
        RemoveDirectoryA((install.AppDir() + "probe").c_str());
        GTEST_SKIP() << "the installation could not be made read-only (mounting needs root)";
    }
    ChildProcess updater(install.Updater(), Quote(install.Updater()) + " " + Quote(install.SourceDir()));
    EXPECT_NE(updater.WaitForWindow("TfmUpdater", 30000), nullptr) << "the updater ended without a run";
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    for (const auto& [name, content] : install.Before()) EXPECT_EQ(install.Installed(name), content) << name;
    EXPECT_FALSE(PathExists(install.AppDir() + InstallationClaim::FileName));
}

}  // namespace
