#include "support/TestFiles.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

// A file that has other names too (a hard link, made by whoever may write the folder, to a file
// elsewhere): the run's file operations neither rename it, move it or another file over it,
// delete it nor change its attribute, and the file elsewhere stays as it was. Hard links behave
// under Wine as on Windows. A link or junction cannot be shown here: Wine's stand-in for one, a
// Unix link, is followed even when the link itself is asked for, so the operations act on its
// target as Wine's own DeleteFile and MoveFile do; Windows opens the link itself, and the
// operations refuse it as a reparse point.
namespace {

using Error = IFileSystem::Error;

TEST(OtherNames, AFileThatHasOtherNamesIsNeitherRenamedMovedDeletedNorChanged) {
    struct Case {
        const char* what;
        std::function<Error(Win32FileSystem&, const std::string& linked, const std::string& plain)> act;
    };
    const Case cases[] = {
        {"renamed", [](Win32FileSystem& files, const std::string& linked,
                       const std::string& plain) { return files.RenameFile(linked, plain + ".free"); }},
        {"moved over another", [](Win32FileSystem& files, const std::string& linked,
                                  const std::string& plain) { return files.MoveFileOver(linked, plain); }},
        {"moved over", [](Win32FileSystem& files, const std::string& linked,
                          const std::string& plain) { return files.MoveFileOver(plain, linked); }},
        {"deleted", [](Win32FileSystem& files, const std::string& linked,
                       const std::string&) { return files.RemoveFile(linked); }},
        {"made writable", [](Win32FileSystem& files, const std::string& linked,
                             const std::string&) { return files.SetReadOnly(linked, false); }},
    };
    for (const Case& c : cases) {
        TempFolder folder("other-names");
        TempFolder elsewhere("other-names-elsewhere");
        const std::string outside = elsewhere / "precious.txt";
        const std::string linked = folder / "_a.fr3";
        const std::string plain = folder / "a.fr3";
        WriteTextFile(outside, "precious");
        ASSERT_TRUE(SetFileAttributesA(outside.c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(CreateHardLinkA(linked.c_str(), outside.c_str(), nullptr)) << GetLastError();
        WriteTextFile(plain, "plain");

        Win32FileSystem files;
        EXPECT_EQ(c.act(files, linked, plain), IFileSystem::HasOtherNames) << c.what;
        EXPECT_EQ(ReadTextFile(outside), "precious") << c.what;
        EXPECT_TRUE(IsReadOnly(outside)) << c.what;
        EXPECT_EQ(ReadTextFile(linked), "precious") << c.what;
        EXPECT_EQ(ReadTextFile(plain), "plain") << c.what;
        EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"_a.fr3", "a.fr3"})) << c.what;
        SetFileAttributesA(outside.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
