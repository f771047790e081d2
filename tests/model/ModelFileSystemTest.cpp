#include "model/ModelFileSystem.h"
#include "support/CopyWhole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The model keeps the rules of Windows' that a run depends on; the run tests under Wine check the
// same rules against the real system.
namespace {

using Existing = IFileSystem::Existing;

struct Folder {
    Folder() {
        files.AddFolder("C:\\f");
        files.AddFile("C:\\f\\a.fr3", "a");
        files.AddFile("C:\\f\\ro.fr3", "read-only", true);
        files.AddFolder("C:\\f\\d.fr3");
    }
    std::string Content(const std::string& path) const {
        const ModelFileSystem::Entry* entry = files.Find(path);
        return entry ? entry->content : "(none)";
    }
    ModelFileSystem files;
};

TEST(ModelFileSystem, NamesAreComparedWithoutRegardToCaseAndListedInUpperCaseOrder) {
    Folder folder;
    EXPECT_TRUE(folder.files.IsFile("c:\\F\\A.FR3"));
    folder.files.AddFile("C:\\f\\_b.fr3", "");
    folder.files.AddFile("C:\\f\\B.fr3", "");
    std::vector<std::string> listed;
    folder.files.Enumerate("C:\\f\\*.FR3", [&](const IFileSystem::Listed& entry) {
        listed.push_back(entry.name);
        EXPECT_EQ(entry.key, ModelFileSystem::Key(entry.name));
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"a.fr3", "B.fr3", "d.fr3", "ro.fr3", "_b.fr3"}));
}

TEST(ModelFileSystem, OperationsFailAsTheSystemsDo) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    EXPECT_EQ(files.RenameFile("C:\\f\\a.fr3", "C:\\f\\RO.fr3"), 183u) << "onto an existing name";
    EXPECT_EQ(files.RemoveFile("C:\\f\\ro.fr3"), 5u) << "read-only";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\ro.fr3", Existing::Replace), 5u) << "over a read-only file";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\d.fr3", "C:\\f\\x.fr3", Existing::Fail), 5u) << "from a folder";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\RO.FR3", Existing::Fail), 80u)
        << "onto an existing name, failing if it exists";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\missing\\a.fr3", Existing::Fail), 3u);
    files.Lock("C:\\f\\a.fr3");
    EXPECT_EQ(files.RenameFile("C:\\f\\a.fr3", "C:\\f\\b.fr3"), 32u) << "held open";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\b.fr3", Existing::Fail), 32u);
    files.Unlock();
    EXPECT_EQ(files.SetReadOnly("C:\\f\\ro.fr3", false), 0u);
    EXPECT_EQ(files.RemoveFile("C:\\f\\ro.fr3"), 0u);
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\b.fr3", Existing::Fail), 0u);
    EXPECT_EQ(folder.Content("C:\\f\\b.fr3"), "a");
}

// A copy on a full disk takes back the file it created; one it wrote over keeps what it got. Cut
// short, a copy leaves half of its file.
TEST(ModelFileSystem, AFullDiskAndACutLeaveWhatTheSystemLeaves) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    files.AddFile("C:\\f\\big", "0123456789");
    files.AddFile("C:\\f\\old", "old");
    files.DiskFullFrom(0);
    EXPECT_EQ(CopyWhole(files, "C:\\f\\big", "C:\\f\\new", Existing::Fail), 112u);
    EXPECT_EQ(folder.Content("C:\\f\\new"), "(none)");
    EXPECT_EQ(CopyWhole(files, "C:\\f\\big", "C:\\f\\old", Existing::Replace), 112u);
    EXPECT_EQ(folder.Content("C:\\f\\old"), "01234");
    EXPECT_EQ(files.WrittenOverInPart().count(ModelFileSystem::Key("C:\\f\\old")), 1u);

    files.ClearFaults();
    files.CutAt(2);
    EXPECT_TRUE(files.IsFile("C:\\f\\big"));
    EXPECT_THROW(CopyWhole(files, "C:\\f\\big", "C:\\f\\cut", Existing::Fail), ModelFileSystem::Cut);
    EXPECT_EQ(folder.Content("C:\\f\\cut"), "01234");
}

}  // namespace
