#include "base/Handles.h"
#include "support/LinuxSide.h"
#include "support/TestFiles.h"
#include "system/CodePage.h"
#include "system/InstallationClaim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A claim held in this process stands for an updater running; a second one is another start.
InstallationClaim ClaimOn(const std::vector<std::string>& folders) {
    std::vector<std::string> withSeparators;
    for (const std::string& folder : folders) withSeparators.push_back(folder + "\\");
    return InstallationClaim(withSeparators);
}
InstallationClaim ClaimOn(const std::string& folder) { return ClaimOn(std::vector<std::string>{folder}); }

const char* const Names[] = {InstallationClaim::FileName, InstallationClaim::OtherFileName};

TEST(InstallationClaim, OnePerFolderWhicheverPathNamesIt) {
    TempFolder folder("claim-\u041E\u0442\u0447\u0451\u0442-\uFF41");
    MakeFolder(folder / "inner");
    InstallationClaim running = ClaimOn(folder.Path());
    ASSERT_TRUE(running.Held());
    for (const char* name : Names) EXPECT_TRUE(PathExists(folder / name)) << name;
    const std::string shouted = FoldedName(folder.Path());  // the name's letters in upper case
    for (const std::string& path : {folder.Path(), shouted, folder / "inner\\.."})
        EXPECT_FALSE(ClaimOn(path).Held()) << path;
    EXPECT_TRUE(ClaimOn(folder / "inner").Held()) << "another folder";
    for (const char* name : Names)
        EXPECT_TRUE(PathExists(folder / name)) << name << ": a start that found the claim taken removed it";

    running.End();
    EXPECT_FALSE(running.Held());
    for (const char* name : Names) EXPECT_FALSE(PathExists(folder / name)) << name << " stayed";
    EXPECT_EQ(FolderEntries(folder / "inner"), std::vector<std::string>{});
    EXPECT_TRUE(ClaimOn(folder.Path()).Held()) << "a released claim can be taken again";
}

// The file of a claim whose machine went down is taken over; one that may not be deleted stays.
TEST(InstallationClaim, AFileLeftBehindIsTakenOver) {
    for (const bool readOnly : {false, true}) {
        TempFolder folder("claim-left");
        const std::string left = folder / InstallationClaim::FileName;
        WriteTextFile(left, "left");
        if (readOnly) SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_READONLY);
        {
            InstallationClaim claim = ClaimOn(folder.Path());
            EXPECT_TRUE(claim.Held()) << readOnly;
            EXPECT_FALSE(ClaimOn(folder.Path()).Held()) << readOnly;
        }
        EXPECT_EQ(PathExists(left), readOnly);
        EXPECT_TRUE(ClaimOn(folder.Path()).Held()) << readOnly;
    }
}

// What takes a claim file's name from the claim: a folder of that name, or the file held open
// by another program that shares it with nobody.
enum class Taken { ByAFolder, ByAnotherProgram };

KernelHandle Take(const std::string& path, Taken way) {
    if (way == Taken::ByAFolder) {
        MakeFolder(path);
        return KernelHandle();
    }
    return KernelHandle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
}

// A start ends only where another run holds the claim: one whose file is taken goes ahead on the
// other name, which keeps a second start out, and leaves what took the name as it is.
TEST(InstallationClaim, WhereOneNameIsTakenTheOtherKeepsTwoStartsApart) {
    for (const Taken way : {Taken::ByAFolder, Taken::ByAnotherProgram}) {
        for (const char* name : Names) {
            const std::string where = std::string(name) + (way == Taken::ByAFolder ? " a folder" : " held");
            TempFolder folder("claim-taken");
            const KernelHandle holder = Take(folder / name, way);
            {
                InstallationClaim running = ClaimOn(folder.Path());
                ASSERT_TRUE(running.Held()) << where;
                EXPECT_FALSE(ClaimOn(folder.Path()).Held()) << where;
            }
            EXPECT_TRUE(ClaimOn(folder.Path()).Held()) << where << ": the claim did not end";
            EXPECT_EQ(IsFolder(folder / name), way == Taken::ByAFolder) << where;
            EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{name}) << where;
        }
    }
}

// The program that held the first name lets it go while a run holds the claim on the other: a
// start then gets the first, and still finds the claim taken.
TEST(InstallationClaim, ANameThatComesFreeDuringARunDoesNotLetASecondStartIn) {
    TempFolder folder("claim-freed");
    KernelHandle holder = Take(folder / InstallationClaim::FileName, Taken::ByAnotherProgram);
    InstallationClaim running = ClaimOn(folder.Path());
    ASSERT_TRUE(running.Held());
    holder.reset();
    DeleteFileA((folder / InstallationClaim::FileName).c_str());
    EXPECT_FALSE(ClaimOn(folder.Path()).Held());
    EXPECT_FALSE(PathExists(folder / InstallationClaim::FileName)) << "the start that gave up left its file";
}

// The claim holds in every folder a run writes in: where the installation folder can hold no
// claim file (here: it cannot be reached), a subfolder's keeps a second start out. Where no
// folder can hold one, the start goes ahead.
TEST(InstallationClaim, HoldsInEveryFolderThatCanHoldItsFiles) {
    TempFolder folder("claim-folders");
    MakeFolder(folder / "Reports");
    const std::vector<std::string> folders = {folder / "missing", folder / "Reports"};
    {
        InstallationClaim running = ClaimOn(folders);
        ASSERT_TRUE(running.Held());
        EXPECT_FALSE(ClaimOn(folders).Held());
    }
    for (const char* name : Names) Take(folder / "Reports\\" + name, Taken::ByAFolder);
    InstallationClaim running = ClaimOn(folders);
    EXPECT_TRUE(running.Held()) << "no claim file could be had, and the start gave up";
}

// Whether a lock on the first byte of the file at path can be had now, by another handle.
bool FirstByteIsFree(const std::string& path) {
    const KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    OVERLAPPED firstByte{};
    if (!file || !LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte))
        return false;
    UnlockFileEx(file.get(), 0, 1, 0, &firstByte);
    return true;
}

// A claim's name that another name's file shares (a hard link to a file elsewhere) is in the way:
// that file is neither locked nor deleted, the link stays, and the other name keeps two starts
// apart. The same holds on Windows.
TEST(InstallationClaim, ANameWhoseFileHasAnotherNameIsInTheWay) {
    for (const char* name : Names) {
        TempFolder folder("claim-hard-link");
        TempFolder elsewhere("claim-elsewhere");
        const std::string outside = elsewhere / "precious.txt";
        WriteTextFile(outside, "precious");
        ASSERT_TRUE(CreateHardLinkA((folder / name).c_str(), outside.c_str(), nullptr)) << GetLastError();
        {
            InstallationClaim running = ClaimOn(folder.Path());
            ASSERT_TRUE(running.Held()) << name;
            EXPECT_TRUE(FirstByteIsFree(outside)) << name << ": the claim locked the other name's file";
            EXPECT_FALSE(ClaimOn(folder.Path()).Held()) << name;
        }
        EXPECT_EQ(ReadTextFile(outside), "precious") << name;
        EXPECT_EQ(ReadTextFile(folder / name), "precious") << name << ": the link went";
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{name});
    }
}

// A claim's name that is a link (under Wine a Unix link, which stands in for a Windows link or
// junction) is in the way: the file it points to is neither made, locked nor deleted. On Windows
// the link is opened as itself and seen as a reparse point; Wine follows it even then, and the
// claim sees that the file it reached is not the folder's own.
TEST(InstallationClaim, ANameThatIsALinkIsInTheWay) {
    for (const bool targetExists : {true, false}) {
        for (const char* name : Names) {
            const std::string label = std::string(name) + (targetExists ? " to a file" : " to nothing");
            TempFolder folder("claim-link");
            TempFolder elsewhere("claim-elsewhere");
            const std::string outside = elsewhere / "precious.txt";
            if (UnixPath(outside).empty()) GTEST_SKIP() << "needs Wine: the link is made on the Linux side";
            const LinuxLinksRemoved links(folder.Path());
            if (targetExists) WriteTextFile(outside, "precious");
            OnLinux("ln -s " + InQuotes(UnixPath(outside)) + " " + InQuotes(UnixPath(folder.Path()) + "/" + name));
            {
                InstallationClaim running = ClaimOn(folder.Path());
                ASSERT_TRUE(running.Held()) << label;
                EXPECT_EQ(PathExists(outside), targetExists) << label;
                EXPECT_TRUE(!targetExists || FirstByteIsFree(outside)) << label << ": the claim locked it";
                EXPECT_FALSE(ClaimOn(folder.Path()).Held()) << label;
            }
            EXPECT_EQ(PathExists(outside), targetExists) << label;
            EXPECT_EQ(ReadTextFile(outside), targetExists ? "precious" : "") << label;
        }
    }
}

// A folder that two of the paths reach (a link to another of the claimed folders) is claimed
// once: the claim does not meet its own lock.
TEST(InstallationClaim, AFolderReachedTwiceIsClaimedOnce) {
    TempFolder folder("claim-twice");
    if (UnixPath(folder.Path()).empty()) GTEST_SKIP() << "needs Wine: the link is made on the Linux side";
    const LinuxLinksRemoved links(folder.Path());
    MakeFolder(folder / "Reports");
    OnLinux("ln -s " + InQuotes(UnixPath(folder / "Reports")) + " " + InQuotes(UnixPath(folder.Path()) + "/doc") +
            " && ln -s " + InQuotes(UnixPath(folder.Path())) + " " + InQuotes(UnixPath(folder.Path()) + "/up"));
    for (const std::vector<std::string>& folders :
         {std::vector<std::string>{folder.Path(), folder / "Reports", folder / "doc"},
          std::vector<std::string>{folder.Path(), folder / "up"}}) {
        InstallationClaim running = ClaimOn(folders);
        EXPECT_TRUE(running.Held()) << folders.back();
        EXPECT_FALSE(ClaimOn(folders).Held()) << folders.back();
        EXPECT_FALSE(ClaimOn(folders.back()).Held()) << folders.back();
    }
}

}  // namespace
