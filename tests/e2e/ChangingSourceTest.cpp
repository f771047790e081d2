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

void WriteFileOfSize(const std::string& path, std::uint64_t size, char fill) {
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << path;
    const std::string block(MiB, fill);
    for (std::uint64_t left = size; left > 0;) {
        const DWORD part = static_cast<DWORD>(std::min<std::uint64_t>(left, block.size()));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), block.data(), part, &written, nullptr) && written == part) << path;
        left -= part;
    }
}

// Cuts source to cutTo bytes the moment target, the file its copy writes, holds more than
// `past` bytes, and records how large target was just before the cut.
class CutWhileCopied {
public:
    CutWhileCopied(const std::string& source, const std::string& target, std::uint64_t past, long cutTo)
        : thread_([=, this] { Watch(source, target, past, cutTo); }) {}
    ~CutWhileCopied() { End(); }

    void End() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool Made() const { return made_; }
    std::uint64_t TargetBefore() const { return before_; }

private:
    void Watch(const std::string& source, const std::string& target, std::uint64_t past, long cutTo) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        while (!stop_) {
            const std::uint64_t size = FileSize(target);
            if (size <= past) {
                SwitchToThread();
                continue;
            }
            before_ = size;
            made_ = TruncateOnLinux(source, cutTo);
            return;
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> made_{false};
    std::atomic<std::uint64_t> before_{0};
    std::thread thread_;
};

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

// A 256 MiB new Pandex.exe cut to 1 MiB once 32 MiB of it are copied: a copy that reads on to the
// file's new end holds some 32 MiB, neither version. The copy still has more than 200 MiB to go
// at the cut, which the watch makes within microseconds of seeing the installed file past
// 32 MiB; that it came during the copy is checked all the same.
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

    CutWhileCopied cut(install.SourceDir() + name, target, CutPast, CutTo);
    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    cut.End();
    ASSERT_TRUE(cut.Made()) << "the new file was not cut: "
                            << (cut.TargetBefore() == 0 ? "the installed one never grew past 32 MiB" : "truncate(2) failed");
    ASSERT_LT(cut.TargetBefore(), NewSize) << "the cut came after the copy";
    std::printf("the new file was cut with %llu bytes copied\n", static_cast<unsigned long long>(cut.TargetBefore()));

    const std::string installed = install.Installed(name);
    EXPECT_TRUE(installed == install.OldContentOf(name)) << "the installed Pandex.exe holds " << installed.size() << " bytes";
    EXPECT_FALSE(PathExists(backup));
    const std::string reason = install.ReasonOfFailedCopy(name);
    EXPECT_FALSE(reason.empty()) << "no failed copy of " << name << " in the log";
    std::printf("its copy failed: %s\n", reason.c_str());
    EXPECT_EQ(reason.rfind("Error ", 0), std::string::npos) << "a bare code: " << reason;
    std::string expected = install.ExpectedLog(Arguments(install));
    const std::string succeeded = install.SucceededGroup(name);
    expected.replace(expected.find(succeeded), succeeded.size(),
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
