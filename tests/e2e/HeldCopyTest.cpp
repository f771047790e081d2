#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

// The built updater with one step held by the new version's folder, a file system of the test's
// own that holds a read of the step's new file until the test lets it go: in between, the test
// changes the installation beneath the step, or cuts the run, at that point whatever the load.
namespace {

constexpr std::uint64_t MiB = 1024ull * 1024;

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

// A folder of the user's at a template's installed name, swapped for a hard link to a file
// outside the installation after the step has listed the folder, while the new file's first read
// is held: the step found a folder, so it opens nothing at that name, and the file outside keeps
// its content.
TEST(HeldCopy, AFolderSwappedForAHardLinkAfterTheListingGetsNothingWrittenThroughIt) {
    UpdaterInstallation install("folder-swapped");
    const std::string name = "Reports\\a.fr3";
    const std::string target = install.AppDir() + name;
    ASSERT_TRUE(DeleteFileA(target.c_str()));
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    TempFolder elsewhere("elsewhere");
    const std::string outside = elsewhere / "settings.ini";
    WriteTextFile(outside, "the user's own settings");
    if (UnixPath(install.Root()).empty())
        GTEST_SKIP() << "needs Wine: the new version's folder is served on the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to hold the step at its new file";

    HeldRead source(install.SourceDir(), "Reports/a.fr3", {0}, 0);
    ASSERT_TRUE(source.Mounted()) << "the new version's folder was not mounted";
    ChildProcess updater(install.Updater(), Quote(install.Updater()) + Arguments(install));
    ASSERT_TRUE(source.WaitUntilHeld(0, RunLimitMs)) << "the step never read its new file";
    const bool swapped = RemoveDirectoryA(target.c_str()) && CreateHardLinkA(target.c_str(), outside.c_str(), nullptr);
    const DWORD swapError = GetLastError();
    source.Release(0);
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    ASSERT_TRUE(swapped) << "the folder was not swapped for the link: " << swapError;

    EXPECT_EQ(ReadTextFile(outside), "the user's own settings") << "the file outside was written through the link";
    EXPECT_EQ(FileIdentity(target), FileIdentity(outside)) << "the link at the installed name was replaced";
    std::string expected = install.ExpectedLog(Arguments(install));
    const std::string succeeded = install.SucceededGroup(name);
    expected.replace(expected.find(succeeded), succeeded.size(),
                     install.FailedGroup(name, SystemErrorText(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(install.LogBytes(), expected);
    EXPECT_FALSE(install.HasTemporaryOf(name));
    for (const auto& [other, content] : install.Before()) {
        if (other == name) continue;
        EXPECT_EQ(install.Installed(other), install.NewContentOf(other)) << other;
    }
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// The run killed while the main program's new file is half copied, its read held there; then a
// run from a new version that lacks the main program. After the cut no installed name holds part
// of a file; the second run brings the backup back, says so, and starts the main program whole.
TEST(HeldCopy, ACutDuringTheMainProgramsCopyThenAVersionWithoutItBringsItsBackupBack) {
    UpdaterInstallation install("cut-main-program");
    const std::string name = "ostrellib.exe";
    const std::string target = install.AppDir() + name;
    const std::string backup = install.AppDir() + BackupOf(name);
    const std::string old = install.Installed(name);
    // A runnable stand-in whose bytes behind its image make it large enough to be held mid-copy.
    const std::string fresh = ReadTextFile(BuiltProgram("standin_main.exe")) + std::string(8 * MiB, 'n');
    WriteTextFile(install.SourceDir() + name, fresh);
    if (UnixPath(install.Root()).empty())
        GTEST_SKIP() << "needs Wine: the new version's folder is served on the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to hold the copy";

    HeldRead source(install.SourceDir(), name, {fresh.size() / 2}, 0);
    ASSERT_TRUE(source.Mounted()) << "the new version's folder was not mounted";
    {
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + Arguments(install));
        ASSERT_TRUE(source.WaitUntilHeld(0, RunLimitMs)) << "the copy never reached half of the new file";
        // Killed before the held read returns: the copy writes nothing more.
        updater.Kill();
        source.Release(0);
        ASSERT_NE(updater.WaitForExit(RunLimitMs), STILL_ACTIVE);
    }
    ASSERT_TRUE(DeleteFileA(source.BackingPathOf(name).c_str()));
    const std::string cutLeft = install.Installed(name);
    EXPECT_TRUE(!install.HasInstalled(name) || cutLeft == old || cutLeft == fresh)
        << "after the cut the installed " << name << " holds " << cutLeft.size() << " bytes, neither file whole";
    EXPECT_TRUE(install.Installed(BackupOf(name)) == old) << "the cut left no whole backup";
    ASSERT_FALSE(PathExists(install.AppDir() + "started.log"));

    ChildProcess again(install.Updater(), Quote(install.Updater()) + Arguments(install));
    bool boxShown = false;
    ASSERT_EQ(again.WaitForExitClosingBoxes(RunLimitMs, boxShown), 0u);
    EXPECT_FALSE(boxShown) << "the main program did not start:\n" << install.LogBytes();

    const std::string started = install.Installed(name);
    EXPECT_TRUE(started == old) << "the installed " << name << " holds " << started.size() << " bytes, not the old "
                                << old.size() << " whole";
    EXPECT_FALSE(PathExists(backup));
    EXPECT_FALSE(install.HasTemporaryOf(name));
    std::string expected = install.ExpectedLog(Arguments(install), name);
    const std::string failed = install.FailedGroup(name, SystemErrorText(ERROR_FILE_NOT_FOUND));
    expected.replace(expected.find(failed), failed.size(),
                     failed + "Renaming file: " + Quote(backup) + " to " + Quote(target) + "\r\n");
    EXPECT_EQ(install.LogBytes(), expected);
    for (const auto& [other, content] : install.Before()) {
        if (other == name) continue;
        EXPECT_EQ(install.Installed(other), install.NewContentOf(other)) << other;
    }
    const std::vector<std::string> starts = install.MainProgramStarts(30000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(0, starts[0].find('|')), "cmd=" + Quote(target));
}

}  // namespace
