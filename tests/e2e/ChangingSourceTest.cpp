#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include "base/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

// The built updater while another program changes a new file during its copy, one that
// Windows' sharing does not reach (a Linux or NAS server, a sync tool): here this test, from the
// Linux side.
namespace {

constexpr std::uint64_t MiB = 1024ull * 1024;

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

// A 256 MiB new Pandex.exe cut to 1 MiB once 32 MiB of it are copied: a copy that reads on to the
// file's new end holds some 32 MiB, neither version. The new version's folder is served so that
// the copy waits at 32 MiB until the cut is made, wherever the machine's load puts either side.
TEST(ChangingSource, ANewFileCutShortWhileItIsCopiedFailsAndTheInstalledFileStays) {
    constexpr std::uint64_t NewSize = 256 * MiB;
    constexpr std::uint64_t CutPast = 32 * MiB;
    constexpr long CutTo = 1 * MiB;
    UpdaterInstallation install("source-cut");
    const std::string name = "Pandex.exe";
    const std::string target = install.AppDir() + name;
    const std::string backup = install.AppDir() + BackupOf(name);
    WriteFileOfSize(install.SourceDir() + name, NewSize, 'p');
    if (UnixPath(target).empty()) GTEST_SKIP() << "needs Wine: the new file is cut on the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to hold the copy while the file is cut";

    HeldRead held(install.SourceDir(), name, CutPast);
    ASSERT_TRUE(held.Mounted()) << "the new version's folder was not mounted";
    std::atomic<bool> cut{false};
    std::atomic<std::uint64_t> copiedAtTheCut{0};
    std::thread writer([&] {
        if (!held.WaitUntilHeld(RunLimitMs)) return;
        copiedAtTheCut = FileSize(target);
        cut = TruncateOnLinux(held.BackingPathOf(name), CutTo);
    });
    const DWORD exitCode = install.Run(Arguments(install));
    writer.join();
    ASSERT_EQ(exitCode, 0u);
    ASSERT_TRUE(cut) << "the new file was not cut: "
                     << (copiedAtTheCut == 0 ? "its copy never reached 32 MiB" : "truncate(2) failed");
    std::printf("the new file was cut with %llu bytes copied\n", static_cast<unsigned long long>(copiedAtTheCut));

    const std::string installed = install.Installed(name);
    EXPECT_TRUE(installed == install.OldContentOf(name))
        << "the installed Pandex.exe holds " << installed.size() << " bytes";
    EXPECT_FALSE(PathExists(backup));
    const std::string reason = install.ReasonOfFailedCopy(name);
    EXPECT_FALSE(reason.empty()) << "no failed copy of " << name << " in the log";
    std::printf("its copy failed: %s\n", reason.c_str());
    EXPECT_EQ(reason.rfind("Error ", 0), std::string::npos) << "a bare code: " << reason;
    std::string expected = install.ExpectedLog(Arguments(install));
    const std::string succeeded = install.SucceededGroup(name);
    expected.replace(
        expected.find(succeeded), succeeded.size(),
        install.FailedGroup(name, reason) + "Renaming file: " + Quote(backup) + " to " + Quote(target) + "\r\n");
    EXPECT_EQ(install.LogBytes(), expected);
    for (const auto& [other, content] : install.Before()) {
        if (other == name) continue;
        EXPECT_EQ(install.Installed(other), install.NewContentOf(other)) << other;
    }
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

}  // namespace
