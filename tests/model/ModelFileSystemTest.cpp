/*
 * Drives the in-memory file system directly and through whole update runs, and compares the codes
 * returned, the tree left behind and the lines logged with what is expected of the real system.
 * Direct tests work on a small Folder; the others put one old and one new template into a
 * ModelInstallation, let Run carry out an UpdateRun on it and read the log back from disk. Every
 * fixture owns its own ModelFileSystem, so the tree, the faults and the count of operations start
 * afresh with it. Within a test the order of calls matters: faults are set by operation index, and
 * questions such as IsFile use up an index too.
 */
#include "core/TemporaryNames.h"
#include "core/UpdateLog.h"
#include "core/UpdateRun.h"
#include "model/ModelFileSystem.h"
#include "support/CopyWhole.h"
#include "support/RecordingProgress.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The model keeps the rules of Windows' that a run depends on; the run tests under Wine check the
// same rules against the real system.
namespace {

// One entry of each sort that the rules tell apart: a writable file, a read-only file and a
// folder. The folder's name ends in ".fr3" as well, so that a listing by that pattern includes it
// and a copy can be tried from it.
struct Folder {
    Folder() {
        files.AddFolder("C:\\f");
        files.AddFile("C:\\f\\a.fr3", "a");
        files.AddFile("C:\\f\\ro.fr3", "read-only", true);
        files.AddFolder("C:\\f\\d.fr3");
    }
    std::string Content(const std::string& path) const {
        // A missing entry gives "(none)", which keeps it apart from a file that is there but
        // empty.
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
    // The pattern's capitals must still match the names' small letters. Each entry's key is the
    // folded form of its bare name, not of its full path.
    folder.files.Enumerate("C:\\f\\*.FR3", [&](const IFileSystem::Listed& entry) {
        listed.push_back(entry.name);
        EXPECT_EQ(entry.key, ModelFileSystem::Key(entry.name));
    });
    // The order is that of the folded names while the spelling stays as created. "_" (95) sorts
    // after "R" (82) but before "a" (97), so "_b.fr3" comes last here; folded to small letters it
    // would come first.
    EXPECT_EQ(listed, (std::vector<std::string>{"a.fr3", "B.fr3", "d.fr3", "ro.fr3", "_b.fr3"}));
}

TEST(ModelFileSystem, OperationsFailAsTheSystemsDo) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    EXPECT_EQ(files.RenameFile("C:\\f\\a.fr3", "C:\\f\\RO.fr3"), 183u) << "onto an existing name";
    EXPECT_EQ(files.RemoveFile("C:\\f\\ro.fr3"), 5u) << "read-only";
    // The target's existence decides, not its attribute: the code is 80, as for any name already
    // taken, and not the 5 that deleting the same file gives.
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\ro.fr3"), 80u) << "onto a read-only file";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\d.fr3", "C:\\f\\x.fr3"), 5u) << "from a folder";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\RO.FR3"), 80u) << "onto an existing name, failing if it exists";
    // A missing folder on the way to the target gives 3; a missing file in a folder that exists
    // gives 2, as the move test below expects.
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\missing\\a.fr3"), 3u);
    files.Lock("C:\\f\\a.fr3");
    EXPECT_EQ(files.RenameFile("C:\\f\\a.fr3", "C:\\f\\b.fr3"), 32u) << "held open";
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\b.fr3"), 32u);
    files.Unlock();
    // The attribute has to come off first: the same deletion failed with 5 above while the file
    // was read-only.
    EXPECT_EQ(files.SetReadOnly("C:\\f\\ro.fr3", false), 0u);
    EXPECT_EQ(files.RemoveFile("C:\\f\\ro.fr3"), 0u);
    // This success also shows that the copy refused with 32 left nothing behind, since a file at
    // "b.fr3" would make this one fail with 80.
    EXPECT_EQ(CopyWhole(files, "C:\\f\\a.fr3", "C:\\f\\b.fr3"), 0u);
    EXPECT_EQ(folder.Content("C:\\f\\b.fr3"), "a");
}

// The model notes each look-up of a name that its folder does not hold, as Wine answers each by
// reading the whole folder; a listing by a pattern reads it too. A name in another letter case is
// held, and an operation refused for its own entry or by a fault looks up nothing further.
TEST(ModelFileSystem, NotesEachLookUpOfANameItsFolderDoesNotHold) {
    // Only a place for GetAttributes to write to; the rows share it because its value is not
    // looked at.
    IFileSystem::Attributes attributes;
    const auto nothing = [](const IFileSystem::Listed&) {};
    struct Row {
        const char* operation;
        // Runs on a Folder of its own, so a lock or a fault set in one row does not reach the
        // next.
        std::function<void(ModelFileSystem&)> make;
        std::vector<std::string> lookedUp;  // a listing's pattern marked by a "*" in front
    };
    const Row rows[] = {
        {"a rename onto a missing name",
         [](auto& f) { f.RenameFile("C:\\f\\a.fr3", "C:\\f\\b.fr3"); },
         {"C:\\f\\b.fr3"}},
        {"a rename onto a name held in another case",
         [](auto& f) { f.RenameFile("C:\\f\\a.fr3", "C:\\f\\RO.fr3"); },
         {}},
        {"a rename of a missing name", [](auto& f) { f.RenameFile("C:\\f\\x", "C:\\f\\y"); }, {"C:\\f\\x"}},
        {"a rename of a file held open",
         [](auto& f) {
             // The lock is on the file to be renamed, so the rename is refused before its new name
             // is looked up, although that name is missing.
             f.Lock("C:\\f\\a.fr3");
             f.RenameFile("C:\\f\\a.fr3", "C:\\f\\b.fr3");
         },
         {}},
        {"a rename refused by a fault",
         [](auto& f) {
             // Index 0 is the rename itself: building the folder and setting faults count as no
             // operations.
             f.FailAt(0, 5, false);
             f.RenameFile("C:\\f\\a.fr3", "C:\\f\\b.fr3");
         },
         {}},
        {"a move over a file", [](auto& f) { f.MoveFileOver("C:\\f\\a.fr3", "C:\\f\\RO.FR3"); }, {}},
        {"a move onto a missing name",
         [](auto& f) { f.MoveFileOver("C:\\f\\a.fr3", "C:\\f\\b.fr3"); },
         {"C:\\f\\b.fr3"}},
        {"a copy that creates its file",
         [](auto& f) { CopyWhole(f, "C:\\f\\a.fr3", "C:\\f\\b.fr3"); },
         {"C:\\f\\b.fr3"}},
        {"a copy onto a file", [](auto& f) { CopyWhole(f, "C:\\f\\a.fr3", "C:\\f\\Ro.fr3"); }, {}},
        {"a copy into a missing folder",
         [](auto& f) { CopyWhole(f, "C:\\f\\a.fr3", "C:\\g\\a.fr3"); },
         {"C:\\g\\a.fr3"}},
        {"a question about a missing name",
         [&](auto& f) { f.GetAttributes("C:\\f\\b.fr3", attributes); },
         {"C:\\f\\b.fr3"}},
        {"a question about a name held", [&](auto& f) { f.GetAttributes("C:\\F\\A.FR3", attributes); }, {}},
        {"a deletion of a missing name", [](auto& f) { f.RemoveFile("C:\\f\\b.fr3"); }, {"C:\\f\\b.fr3"}},
        {"an attribute of a missing name", [](auto& f) { f.SetReadOnly("C:\\f\\b.fr3", true); }, {"C:\\f\\b.fr3"}},
        {"a new folder", [](auto& f) { f.MakeDirectory("C:\\f\\e"); }, {"C:\\f\\e"}},
        {"a listing of a missing name", [&](auto& f) { f.Enumerate("C:\\f\\b.fr3", nothing); }, {"C:\\f\\b.fr3"}},
        {"a listing of a name held", [&](auto& f) { f.Enumerate("C:\\f\\a.fr3", nothing); }, {}},
        {"a listing by a pattern", [&](auto& f) { f.Enumerate("C:\\f\\*.txt", nothing); }, {"*C:\\f\\*.txt"}},
    };
    for (const Row& row : rows) {
        Folder folder;
        row.make(folder.files);
        std::vector<std::string> lookedUp;
        for (const ModelFileSystem::LookUp& lookUp : folder.files.LookUps()) {
            // A look-up must belong to the row's last operation. A rename is operation 0 of 1; a
            // copy opens its source as 0 and writes as 1, and the missing target is noted at the
            // write, so 1 is expected of a count of 2.
            EXPECT_EQ(lookUp.operation, static_cast<int>(folder.files.Operations()) - 1) << row.operation;
            // The mark tells a listing by a pattern from a look-up of one name. A listing of a
            // single missing name is noted as a plain look-up and gets no mark.
            lookedUp.push_back((lookUp.listing ? "*" : "") + lookUp.path);
        }
        EXPECT_EQ(lookedUp, row.lookedUp) << row.operation;
    }
}

// A move over a file replaces it in one step; refused, faulted or cut at, it changes nothing.
TEST(ModelFileSystem, AMoveOverAFileReplacesItOrChangesNothing) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    files.AddFile("C:\\f\\new", "new");
    // A copy, not a reference: Entries() returns the live tree, and its size compared with itself
    // would hide every change.
    const ModelFileSystem::Tree before = files.Entries();
    // The size catches an entry added or lost, and the contents catch a file replaced in place.
    const auto unchanged = [&] {
        return files.Entries().size() == before.size() && folder.Content("C:\\f\\new") == "new" &&
               folder.Content("C:\\f\\a.fr3") == "a" && folder.Content("C:\\f\\ro.fr3") == "read-only" &&
               files.IsDirectory("C:\\f\\d.fr3");
    };
    EXPECT_EQ(files.MoveFileOver("C:\\f\\missing", "C:\\f\\a.fr3"), 2u);
    EXPECT_EQ(files.MoveFileOver("C:\\f\\new", "C:\\f\\ro.fr3"), 5u) << "over a read-only file";
    EXPECT_EQ(files.MoveFileOver("C:\\f\\new", "C:\\f\\d.fr3"), 5u) << "over a folder";
    files.Lock("C:\\f\\a.fr3");
    EXPECT_EQ(files.MoveFileOver("C:\\f\\new", "C:\\f\\a.fr3"), 32u) << "over a file held open";
    files.Unlock();
    // Operations() is the count so far, and indexes start at 0, so it is the index of the next
    // operation. Once that operation has run, its journal line carries Operations() - 1.
    files.FailAt(files.Operations(), 1224, false);
    EXPECT_EQ(files.MoveFileOver("C:\\f\\new", "C:\\f\\a.fr3"), 1224u);
    EXPECT_EQ(files.Journal().back(),
              std::to_string(files.Operations() - 1) + " move over C:\\f\\new -> C:\\f\\a.fr3: failed");
    files.CutAt(files.Operations());
    EXPECT_THROW(files.MoveFileOver("C:\\f\\new", "C:\\f\\a.fr3"), ModelFileSystem::Cut);
    // Checked once for all the attempts above, whether refused, faulted or cut.
    EXPECT_TRUE(unchanged());

    files.ClearFaults();
    // The target in other letters still reaches "a.fr3". Two names become one, hence one entry
    // fewer than before.
    EXPECT_EQ(files.MoveFileOver("C:\\f\\new", "C:\\F\\A.FR3"), 0u);
    EXPECT_EQ(folder.Content("C:\\f\\a.fr3"), "new");
    EXPECT_EQ(folder.Content("C:\\f\\new"), "(none)");
    EXPECT_EQ(files.Entries().size(), before.size() - 1);

    files.AddFile("C:\\f\\newer", "newer");
    // Set only now, as it would have refused the successful move above. Both files are writable
    // and unlocked, which leaves the folder as the only reason for the 5.
    files.RefuseRenamesIn("C:\\f");
    EXPECT_EQ(files.MoveFileOver("C:\\f\\newer", "C:\\f\\a.fr3"), 5u) << "in a folder that refuses renames";
    EXPECT_EQ(folder.Content("C:\\f\\a.fr3"), "new");
    EXPECT_EQ(folder.Content("C:\\f\\newer"), "newer");
}

// A copy on a full disk takes back the file it created. Cut short, a copy leaves half of its file.
TEST(ModelFileSystem, AFullDiskAndACutLeaveWhatTheSystemLeaves) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    files.AddFile("C:\\f\\big", "0123456789");
    files.AddFile("C:\\f\\old", "old");
    files.DiskFullFrom(0);
    EXPECT_EQ(CopyWhole(files, "C:\\f\\big", "C:\\f\\new"), 112u);
    EXPECT_EQ(folder.Content("C:\\f\\new"), "(none)");
    // The name being taken is found before the lack of space: 80 and not 112, and the old file
    // keeps its content.
    EXPECT_EQ(CopyWhole(files, "C:\\f\\big", "C:\\f\\old"), 80u) << "onto a file";
    EXPECT_EQ(folder.Content("C:\\f\\old"), "old");

    files.ClearFaults();
    // The question below is operation 0, the copy's opening is 1 and its write is 2, so the cut
    // falls in the write. Without that question the index would have to be 1.
    files.CutAt(2);
    EXPECT_TRUE(files.IsFile("C:\\f\\big"));
    EXPECT_THROW(CopyWhole(files, "C:\\f\\big", "C:\\f\\cut"), ModelFileSystem::Cut);
    // Half of the ten characters written.
    EXPECT_EQ(folder.Content("C:\\f\\cut"), "01234");
}

}  // namespace

// The faults of names that the fuzzer drives, and what a run on the model does with each: the
// installed file is never written over without a backup, a source that changes or fails past its
// first block is not installed, and names that reach two entries are not touched.
namespace {

const std::string App = "C:\\inst\\";
const std::string Source = "C:\\src\\";

// The same template on both sides with different content, so that what is found under the
// installed name afterwards tells whether the new file came in.
struct ModelInstallation {
    ModelInstallation() {
        for (const char* folder : {"C:\\inst", "C:\\inst\\Reports", "C:\\src", "C:\\src\\Reports"})
            files.AddFolder(folder);
        files.AddFile(App + "Reports\\a.fr3", "old");
        files.AddFile(Source + "Reports\\a.fr3", "new, and longer");
    }
    // The run's log, line by line.
    std::vector<std::string> Run() {
        // The process's number keeps test processes that run side by side from writing to one log.
        const std::string path = "/tmp/ostrel-model-fault-" + std::to_string(getpid()) + ".log";
        {
            // This scope ends the log's life before its file is read back below.
            RecordingProgress progress;
            UpdateLog log;
            log.Open(path);
            UpdateRun(Source, App, files, progress, log).RunUpdate();
        }
        std::vector<std::string> lines;
        std::ifstream in(path);
        // A log that could not be opened gives no lines, and a test that expects one then fails at
        // Has.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::remove(path.c_str());
        return lines;
    }
    std::string Content(const std::string& path) const {
        const ModelFileSystem::Entry* entry = files.Find(path);
        return entry ? entry->content : "(none)";
    }
    ModelFileSystem files;
};

// Compares whole lines. A template's failed copy and the renaming back of its backup share one log
// line, so finding a line that ends at the reason also shows that no renaming back was logged.
bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(ModelFileSystem, AFolderThatRefusesRenamesKeepsItsFilesAndTheRunWritesNothingOverThem) {
    ModelInstallation install;
    install.files.RefuseRenamesIn(App + "Reports");
    // Both refusals leave the tree as it was, so the run below starts from the untouched
    // installation.
    EXPECT_EQ(install.files.RenameFile(App + "Reports\\a.fr3", App + "Reports\\b.fr3"), 5u);
    EXPECT_EQ(install.files.RemoveFile(App + "Reports\\a.fr3"), 5u);
    const std::vector<std::string> log = install.Run();
    EXPECT_EQ(install.Content(App + "Reports\\a.fr3"), "old");
    EXPECT_TRUE(Has(log, "Copying FAILED (Access denied)"));
}

TEST(ModelFileSystem, ASourceThatChangesOrFailsPastItsFirstBlockIsNotInstalled) {
    for (const bool changes : {true, false}) {
        ModelInstallation install;
        // A file already at the backup's name, beside the installed one: the failed step must
        // leave both as they are.
        install.files.AddFile(App + "Reports\\_a.fr3", "whole, in an earlier run's backup");
        if (changes)
            install.files.ChangeWhileCopied(Source + "Reports\\a.fr3", "cut");
        else
            install.files.FailReadAfterFirstBlock(Source + "Reports\\a.fr3", 23);
        const std::vector<std::string> log = install.Run();
        EXPECT_EQ(install.Content(App + "Reports\\a.fr3"), "old") << changes;
        EXPECT_EQ(install.Content(App + "Reports\\_a.fr3"), "whole, in an earlier run's backup") << changes;
        // The first temporary name for "a.fr3", where a new file given up halfway must not stay.
        EXPECT_EQ(install.Content(App + "Reports\\" + TemporaryName(FoldedName("a.fr3"), 0)), "(none)") << changes;
        // The other writer's content remains in the source, while a failed read changes nothing
        // there.
        EXPECT_EQ(install.Content(Source + "Reports\\a.fr3"), changes ? "cut" : "new, and longer");
        EXPECT_TRUE(Has(
            log, changes ? "Copying FAILED (The new file changed while it was copied)" : "Copying FAILED (Error 23)"))
            << changes;
    }
}

TEST(ModelFileSystem, NamesThatReachTwoEntriesAreListedTwiceAndLeftAsTheyWere) {
    for (const bool inSource : {false, true}) {
        ModelInstallation install;
        // The twin differs from "a.fr3" only in its letters' case, so both have the same key, and
        // Find reaches only the first.
        install.files.AddTwin((inSource ? Source : App) + "Reports\\A.fr3", "twin");
        std::vector<std::string> listed;
        install.files.Enumerate((inSource ? Source : App) + "Reports\\*",
                                [&](const IFileSystem::Listed& entry) { listed.push_back(entry.name); });
        EXPECT_EQ(listed, (std::vector<std::string>{"a.fr3", "A.fr3"}));
        const std::vector<std::string> log = install.Run();
        EXPECT_EQ(install.Content(App + "Reports\\a.fr3"), "old") << inSource;
        // Twins() is the way to see the second entry, as Content would give the first one's
        // content for either spelling.
        EXPECT_EQ(install.files.Twins().front().content, "twin") << inSource;
        EXPECT_TRUE(Has(log, "Copying FAILED (More than one file of the folder answers to this name)")) << inSource;
        // A step logs this line at its start even where nothing is then renamed, so one line means
        // one step under this spelling.
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "Renaming file: \"C:\\inst\\Reports\\a.fr3\" to "
                             "\"C:\\inst\\Reports\\_a.fr3\""),
                  1)
            << inSource;
    }
}

// The new version brings "_a.fr3" too: "a.fr3" is never moved there, so its copy fails and its
// old content stays; the new "_a.fr3" goes in.
// No backup is made at a name the new version brings: the installed file is replaced by a move
// over it, and the other name comes in by its own step.
// As the Win32 file system's run tests show under Wine (OtherNames): a file that has other names
// too is neither renamed, moved, moved over, deleted nor made writable.
TEST(ModelFileSystem, AFileThatHasOtherNamesIsNeitherRenamedMovedDeletedNorChanged) {
    Folder folder;
    ModelFileSystem& files = folder.files;
    // The file is read-only too. Deleting it or moving over it would otherwise give 5, so the
    // answers below show that its other names are found before its attribute.
    files.GiveOtherNames("C:\\f\\ro.fr3");
    EXPECT_EQ(files.RenameFile("C:\\f\\ro.fr3", "C:\\f\\free.fr3"), IFileSystem::HasOtherNames);
    EXPECT_EQ(files.MoveFileOver("C:\\f\\ro.fr3", "C:\\f\\a.fr3"), IFileSystem::HasOtherNames);
    EXPECT_EQ(files.MoveFileOver("C:\\f\\a.fr3", "C:\\f\\ro.fr3"), IFileSystem::HasOtherNames);
    EXPECT_EQ(files.RemoveFile("C:\\f\\ro.fr3"), IFileSystem::HasOtherNames);
    EXPECT_EQ(files.SetReadOnly("C:\\f\\ro.fr3", false), IFileSystem::HasOtherNames);
    const ModelFileSystem::Entry* kept = files.Find("C:\\f\\ro.fr3");
    // Ends the test here if the file is gone, since the next line reads through the pointer.
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->readOnly);
    EXPECT_EQ(folder.Content("C:\\f\\ro.fr3"), "read-only");
    EXPECT_EQ(folder.Content("C:\\f\\a.fr3"), "a");
    EXPECT_EQ(folder.Content("C:\\f\\free.fr3"), "(none)");
}

TEST(ModelFileSystem, NoBackupIsMadeAtANameTheNewVersionBringsAndBothComeIn) {
    ModelInstallation install;
    // "_a.fr3" is also the name that a backup of "a.fr3" would take, so the old file must not be
    // moved there.
    install.files.AddFile(Source + "Reports\\_a.fr3", "new underscored");
    const std::vector<std::string> log = install.Run();
    EXPECT_EQ(install.Content(App + "Reports\\a.fr3"), install.Content(Source + "Reports\\a.fr3"));
    EXPECT_EQ(install.Content(App + "Reports\\_a.fr3"), "new underscored");
    // A run logs steps for the named files as well, but this source holds only the two templates,
    // so only their copies can succeed.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Copying OK"), 2) << "both templates are in";
    EXPECT_FALSE(Has(log, "Copying FAILED (The new version has a file of the backup's name)"));
}

}  // namespace
