#include "base/Handles.h"
#include "support/TestFiles.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// The run's copy against the real file system: what it keeps of the source, what it does to a
// file in its way, and what it takes back when it fails.
namespace {

using Existing = IFileSystem::Existing;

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
    unsigned long error = 0;
    for (const Existing existing : {Existing::Fail, Existing::Replace}) {
        const std::string target = folder / (existing == Existing::Fail ? "new.dll" : "replaced.dll");
        if (existing == Existing::Replace) WriteTextFile(target, "old, and longer than nothing");
        ASSERT_TRUE(files.Copy(
            source, target, [&] { return existing; }, error))
            << error;
        EXPECT_EQ(ReadTextFile(target), content);
        EXPECT_EQ(GetFileAttributesA(target.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        const FILETIME written = LastWriteTime(target);
        EXPECT_EQ(CompareFileTime(&written, &old), 0);
    }
}

TEST(FileCopy, OntoAFreeNameWritesNothingOverAFileInItsWay) {
    TempFolder folder("copy-in-the-way");
    WriteTextFile(folder / "source.fr3", "new");
    WriteTextFile(folder / "target.fr3", "in the way");
    Win32FileSystem files;
    unsigned long error = 0;
    EXPECT_FALSE(files.Copy(
        folder / "source.fr3", folder / "TARGET.fr3", [] { return Existing::Fail; }, error));
    EXPECT_TRUE(IFileSystem::IsExistsError(error)) << error;
    EXPECT_EQ(ReadTextFile(folder / "target.fr3"), "in the way");
}

// A source that cannot be opened leaves the target as it was, whatever the target: missing, a
// file, or one that the system finds under the name it is given (a trailing dot is dropped);
// the copy does not even ask for room.
TEST(FileCopy, ASourceThatCannotBeOpenedLeavesTheTargetAlone) {
    TempFolder folder("copy-no-source");
    MakeFolder(folder / "a folder.fr3");
    WriteTextFile(folder / "written.fr3", "being written");
    KernelHandle writer(
        CreateFileA((folder / "written.fr3").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    WriteTextFile(folder / "x.fr3", "installed");
    struct Case {
        std::string source;
        unsigned long error;
    };
    Win32FileSystem files;
    for (const Case& c : {Case{"missing.fr3", ERROR_FILE_NOT_FOUND}, Case{"a folder.fr3", ERROR_ACCESS_DENIED},
                          Case{"written.fr3", ERROR_SHARING_VIOLATION}}) {
        for (const Existing existing : {Existing::Fail, Existing::Replace}) {
            unsigned long error = 0;
            bool madeRoom = false;
            const auto makeRoom = [&] {
                madeRoom = true;
                return existing;
            };
            EXPECT_FALSE(files.Copy(folder / c.source, folder / "x.fr3.", makeRoom, error)) << c.source;
            EXPECT_EQ(error, c.error) << c.source;
            EXPECT_EQ(ReadTextFile(folder / "x.fr3"), "installed") << c.source;
            EXPECT_FALSE(files.Copy(folder / c.source, folder / "new.fr3", makeRoom, error)) << c.source;
            EXPECT_FALSE(PathExists(folder / "new.fr3")) << c.source;
            EXPECT_FALSE(madeRoom) << c.source << ": the copy made room for a file it cannot read";
        }
    }
}

}  // namespace
