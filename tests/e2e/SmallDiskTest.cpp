#include "support/CopyWhole.h"
#include "support/UpdaterInstallation.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

// The built updater on a disk that fills up during the run: a copy that fails there takes back
// what it wrote and leaves the installed file as it was.
namespace {

constexpr ULONGLONG MiB = 1024ull * 1024;

// Run by CTest with OSTREL_TEST_SMALL_DISK naming a folder on a small disk of the test's own.
const char* SmallDisk() { return std::getenv("OSTREL_TEST_SMALL_DISK"); }
constexpr const char* HowToRun =
    "needs OSTREL_TEST_SMALL_DISK: run as scripts/test -R e2e_small_disk (tests/e2e/on-small-disk mounts a small "
    "disk, as root)";

void ExpectEveryOtherFileNew(const UpdaterInstallation& install, const std::string& failed, bool backupStays = false) {
    for (const auto& [name, content] : install.Before()) {
        if (name == failed) continue;
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    }
    EXPECT_EQ(install.NoBackupLeft(), !backupStays);
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// The step's copy and its failure; nothing was moved aside, so no rename back follows.
std::string FailedLine(const UpdaterInstallation& install, const std::string& name) {
    return "Copying file: " + Quote(install.SourceDir() + name) + " to " + Quote(install.AppDir() + name) +
           "\r\nCopying FAILED (" + SystemErrorText(ERROR_DISK_FULL) + ")\r\n";
}

// Without the partial file taken back, the disk would stay full for every copy after it.
TEST(SmallDisk, ANewFileLargerThanTheFreeSpaceLeavesNothingAndTheRunGoesOn) {
    if (!SmallDisk()) GTEST_SKIP() << HowToRun;
    UpdaterInstallation install("new-too-large", {"a.fr3"}, SmallDisk());
    const std::string name = "Reports\\big.fr3";
    install.AddSource(name, std::string(4 * MiB, 'n'));
    FillDiskLeaving(install.Root(), MiB);
    ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u);
    EXPECT_FALSE(install.HasInstalled(name));
    EXPECT_NE(install.LogBytes().find(FailedLine(install, name)), std::string::npos) << install.LogBytes();
    ExpectEveryOtherFileNew(install, name);
}

// A read-only stale backup stays until the new file is whole beside it: the copy that fills the
// disk is the one under the temporary name, and the installed file and the backup both stay.
TEST(SmallDisk, AReadOnlyStaleBackupBesideAFileTooLargeForTheDiskStaysAndSoDoesTheFile) {
    if (!SmallDisk()) GTEST_SKIP() << HowToRun;
    UpdaterInstallation install("stale-read-only", {"a.fr3"}, SmallDisk());
    const std::string name = "Reports\\a.fr3";
    const std::string backup = install.AppDir() + BackupOf(name);
    WriteTextFile(backup, "stale");
    SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_READONLY);
    install.AddSource(name, std::string(4 * MiB, 'n'));
    FillDiskLeaving(install.Root(), MiB);
    ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u);
    EXPECT_EQ(install.Installed(name), install.OldContentOf(name));
    EXPECT_EQ(ReadTextFile(backup), "stale");
    EXPECT_FALSE(install.HasInstalled(TemporaryOf(name, 0)));
    EXPECT_FALSE(install.HasInstalled(TemporaryOf(name, 1)));
    EXPECT_NE(install.LogBytes().find(FailedLine(install, name)), std::string::npos) << install.LogBytes();
    ExpectEveryOtherFileNew(install, name, true);
}

// The copy alone: the file that it created goes, and the disk has its space back.
TEST(SmallDisk, ACopyThatFillsTheDiskDeletesOnlyTheFileItCreated) {
    if (!SmallDisk()) GTEST_SKIP() << HowToRun;
    UpdaterInstallation install("copy-fills", {"a.fr3"}, SmallDisk());
    const std::string source = install.SourceDir() + "big.exe";
    WriteTextFile(source, std::string(4 * MiB, 'n'));
    FillDiskLeaving(install.Root(), MiB);
    Win32FileSystem files;
    for (const char* name : {"big.exe", "again.exe"}) {
        EXPECT_EQ(CopyWhole(files, source, install.AppDir() + name), static_cast<unsigned long>(ERROR_DISK_FULL))
            << name;
        EXPECT_FALSE(install.HasInstalled(name)) << name;
    }
}

}  // namespace
