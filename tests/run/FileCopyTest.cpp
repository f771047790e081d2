#include "base/Handles.h"
#include "support/CopyWhole.h"
#include "support/LinuxSide.h"
#include "support/TestFiles.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The run's copy against the real file system: what it keeps of the source, what it does to a
// file in its way, and what it takes back when it fails.
namespace {

FILETIME LastWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST(FileCopy, KeepsContentAttributesAndLastWriteTime) {
    TempFolder folder("copy-keeps");
    const std::string source = folder / "source.dll";
    // Larger than the copy's buffer, so that it takes more than one round.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
    WriteTextFile(source, content);
    FILETIME old{};
    old.dwHighDateTime = 0x01D00000;  // in 2015
    {
        KernelHandle file(
            CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &old));
    }
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    Win32FileSystem files;
    const std::string target = folder / "new.dll";
    ASSERT_EQ(CopyWhole(files, source, target), 0u);
    EXPECT_EQ(ReadTextFile(target), content);
    EXPECT_EQ(GetFileAttributesA(target.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const FILETIME written = LastWriteTime(target);
    EXPECT_EQ(CompareFileTime(&written, &old), 0);
}

// What the copy tells its pace between its blocks.
class RecordedPace : public ICopyPace {
public:
    void Copied(std::uint64_t copied, std::uint64_t size) override { calls.emplace_back(copied, size); }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
};

// A copy of more than one block gives its pace a turn after each but the last, with the bytes
// written: a first block of 64 KiB, then blocks of 256 KiB. One of a single block gives none, so
// that a run of small files costs what it did.
TEST(FileCopy, GivesItsPaceATurnBetweenItsBlocks) {
    TempFolder folder("copy-pace");
    constexpr std::uint64_t KiB = 1024;
    struct Case {
        std::uint64_t size;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    };
    const Case cases[] = {
        {0, {}},
        {4 * KiB, {}},
        {64 * KiB, {}},
        {64 * KiB + 1, {{64 * KiB, 64 * KiB + 1}}},
        {256 * KiB, {{64 * KiB, 256 * KiB}}},
        {768 * KiB + 17, {{64 * KiB, 768 * KiB + 17}, {320 * KiB, 768 * KiB + 17}, {576 * KiB, 768 * KiB + 17}}},
    };
    for (const Case& c : cases) {
        const std::string source = folder / ("source-" + std::to_string(c.size));
        WriteFileOfSize(source, c.size, 's');
        RecordedPace pace;
        Win32FileSystem files(pace);
        ASSERT_EQ(CopyWhole(files, source, source + ".copy"), 0u);
        EXPECT_EQ(pace.calls, c.expected) << c.size << " bytes";
        EXPECT_EQ(ReadTextFile(source + ".copy").size(), c.size);
    }
}

// From a share that gives a block slowly the copy reads on in blocks of 64 KiB, as its first: the
// window waits for one of them, not for four. Every read of this share takes 60 ms at least.
TEST(FileCopy, ReadsASlowSourceInSmallBlocks) {
    TempFolder folder("copy-slow");
    constexpr std::uint64_t KiB = 1024;
    MakeFolder(folder / "share");
    WriteFileOfSize(folder / "share\\Pandex.exe", 1024 * KiB, 'p');
    if (UnixPath(folder.Path()).empty()) GTEST_SKIP() << "needs Wine: the share is a file system of the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to serve the slow share";
    const HeldRead share(folder / "share", "Pandex.exe", {}, 60);
    ASSERT_TRUE(share.Mounted()) << "the share was not mounted";
    RecordedPace pace;
    Win32FileSystem files(pace);
    ASSERT_EQ(CopyWhole(files, folder / "share\\Pandex.exe", folder / "Pandex.exe"), 0u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    // A turn after each block, the last one's too: the read that finds the end takes as long.
    for (std::uint64_t copied = 64 * KiB; copied <= 1024 * KiB; copied += 64 * KiB)
        expected.emplace_back(copied, 1024 * KiB);
    EXPECT_EQ(pace.calls, expected);
    EXPECT_EQ(ReadTextFile(folder / "Pandex.exe"), std::string(1024 * KiB, 'p'));
}

// Each read of a slow share asks for no more than the file has left, and the last finds its end:
// Wine reads on after a short read, and each read of such a share takes as long as any.
TEST(FileCopy, ReadsASlowSourceOnceABlockAndOnceForItsEnd) {
    TempFolder folder("copy-slow-reads");
    constexpr std::uint64_t KiB = 1024;
    MakeFolder(folder / "share");
    struct Case {
        std::string name;
        std::uint64_t size;
        std::string reads;
    };
    const Case cases[] = {
        {"small.fr3", 17, "/small.fr3 0 17\n/small.fr3 17 18\n"},
        {"two blocks.fr3", 64 * KiB + 5,
         "/two blocks.fr3 0 65536\n/two blocks.fr3 65536 5\n/two blocks.fr3 65541 65536\n"},
        {"empty.fr3", 0, "/empty.fr3 0 1\n"},
    };
    for (const Case& c : cases) WriteFileOfSize(folder / ("share\\" + c.name), c.size, 'r');
    if (UnixPath(folder.Path()).empty()) GTEST_SKIP() << "needs Wine: the share is a file system of the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to serve the slow share";
    const HeldRead share(folder / "share", cases[0].name, {}, 60);
    ASSERT_TRUE(share.Mounted()) << "the share was not mounted";
    Win32FileSystem files;
    std::string seen = share.Reads();
    for (const Case& c : cases) {
        ASSERT_EQ(CopyWhole(files, folder / ("share\\" + c.name), folder / c.name), 0u) << c.name;
        const std::string reads = share.Reads();
        EXPECT_EQ(reads.substr(seen.size()), c.reads) << c.name;
        EXPECT_EQ(ReadTextFile(folder / c.name), std::string(c.size, 'r')) << c.name;
        seen = reads;
    }
}

TEST(FileCopy, OntoAFreeNameWritesNothingOverAFileInItsWay) {
    TempFolder folder("copy-in-the-way");
    WriteTextFile(folder / "source.fr3", "new");
    WriteTextFile(folder / "target.fr3", "in the way");
    Win32FileSystem files;
    const IFileSystem::Error error = CopyWhole(files, folder / "source.fr3", folder / "TARGET.fr3");
    EXPECT_TRUE(IFileSystem::IsExistsError(error)) << error;
    EXPECT_EQ(ReadTextFile(folder / "target.fr3"), "in the way");
}

// A source that cannot be opened gives no source to write, and the copy goes no further.
TEST(FileCopy, ASourceThatCannotBeOpenedGivesNothingToWrite) {
    TempFolder folder("copy-no-source");
    MakeFolder(folder / "a folder.fr3");
    WriteTextFile(folder / "written.fr3", "being written");
    KernelHandle writer(
        CreateFileA((folder / "written.fr3").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    struct Case {
        std::string source;
        unsigned long error;
    };
    Win32FileSystem files;
    for (const Case& c : {Case{"missing.fr3", ERROR_FILE_NOT_FOUND}, Case{"a folder.fr3", ERROR_ACCESS_DENIED},
                          Case{"written.fr3", ERROR_SHARING_VIOLATION}}) {
        std::unique_ptr<IFileSystem::CopySource> source;
        EXPECT_EQ(files.OpenCopySource(folder / c.source, source), c.error) << c.source;
        EXPECT_FALSE(source) << c.source;
    }
}

// A write that failed can be made again from the same source, from its beginning: the retries
// write a copy again after a refusal (here of a folder not yet there).
TEST(FileCopy, ASourceIsWrittenAgainFromItsBeginning) {
    TempFolder folder("copy-again");
    std::string content(2 * 1024 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 % 241);
    WriteTextFile(folder / "source.exe", content);
    Win32FileSystem files;
    std::unique_ptr<IFileSystem::CopySource> source;
    ASSERT_EQ(files.OpenCopySource(folder / "source.exe", source), 0u);
    EXPECT_EQ(files.WriteCopy(*source, folder / "later\\first.exe"), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    MakeFolder(folder / "later");
    ASSERT_EQ(files.WriteCopy(*source, folder / "later\\first.exe"), 0u);
    ASSERT_EQ(files.WriteCopy(*source, folder / "again.exe"), 0u);
    EXPECT_EQ(ReadTextFile(folder / "later\\first.exe"), content);
    EXPECT_EQ(ReadTextFile(folder / "again.exe"), content);
}

// A writer beyond Windows' sharing (on the Linux side, as a NAS server or a sync tool) changes the
// new file after the copy opened it (command, on the file's Linux path): the copy fails with its
// own reason and takes back the file it created. (One change a test: CTest runs each alone.)
void ExpectAChangeToFailTheCopy(const std::string& command) {
    TempFolder folder("copy-changing");
    if (UnixPath(folder.Path()).empty()) GTEST_SKIP() << "a writer beyond Windows' sharing needs Wine's Linux side";
    const std::string source = folder / "Pandex.exe";
    const std::string target = folder / "installed.exe";
    WriteTextFile(source, std::string(3 * 1024 * 1024, 'n'));
    Win32FileSystem files;
    std::unique_ptr<IFileSystem::CopySource> opened;
    ASSERT_EQ(files.OpenCopySource(source, opened), 0u);
    OnLinux(command + " " + InQuotes(UnixPath(source)));
    EXPECT_EQ(files.WriteCopy(*opened, target), IFileSystem::SourceChanged);
    EXPECT_FALSE(PathExists(target));
}

TEST(FileCopy, ASourceCutShortWhileItIsCopiedFailsTheCopy) { ExpectAChangeToFailTheCopy("truncate -s 1M"); }
TEST(FileCopy, ASourceMadeLongerWhileItIsCopiedFailsTheCopy) { ExpectAChangeToFailTheCopy("printf more >>"); }
TEST(FileCopy, ASourceRewrittenWithItsSizeKeptFailsTheCopy) { ExpectAChangeToFailTheCopy("touch -d 2001-01-01"); }

}  // namespace
