#include "core/PathRules.h"
#include "support/TestFiles.h"
#include "system/CodePage.h"
#include "system/InstallationClaim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::string ClaimFile(const TempFolder& folder) { return folder / InstallationClaim::FileName; }
// The claim on the installation folder that path names.
InstallationClaim ClaimOn(const std::string& path) {
    return InstallationClaim(CombinePath(path, InstallationClaim::FileName));
}

// A claim held in this process stands for an updater running; a second one is another start.
TEST(InstallationClaim, OnePerFolderWhicheverPathNamesIt) {
    TempFolder folder("claim-\u041E\u0442\u0447\u0451\u0442-\uFF41");
    MakeFolder(folder / "inner");
    InstallationClaim running = ClaimOn(folder.Path());
    ASSERT_TRUE(running.Held());
    EXPECT_TRUE(PathExists(ClaimFile(folder)));
    const std::string shouted = FoldedName(folder.Path());  // the name's letters in upper case
    for (const std::string& path : {folder.Path(), shouted, folder.Path() + "\\", folder / "inner\\.."})
        EXPECT_FALSE(ClaimOn(path).Held()) << path;
    EXPECT_TRUE(ClaimOn(folder / "inner").Held()) << "another folder";
    EXPECT_TRUE(PathExists(ClaimFile(folder))) << "a start that found the claim taken removed its file";

    running.End();
    EXPECT_FALSE(running.Held());
    EXPECT_FALSE(PathExists(ClaimFile(folder))) << "the claim's file stayed";
    EXPECT_FALSE(PathExists(folder / "inner\\" + InstallationClaim::FileName));
    EXPECT_TRUE(ClaimOn(folder.Path()).Held()) << "a released claim can be taken again";
}

// The file of a claim whose machine went down is taken over; one that may not be deleted stays.
TEST(InstallationClaim, AFileLeftBehindIsTakenOver) {
    for (const bool readOnly : {false, true}) {
        TempFolder folder("claim-left");
        WriteTextFile(ClaimFile(folder), "left");
        if (readOnly) SetFileAttributesA(ClaimFile(folder).c_str(), FILE_ATTRIBUTE_READONLY);
        {
            InstallationClaim claim = ClaimOn(folder.Path());
            EXPECT_TRUE(claim.Held()) << readOnly;
            EXPECT_FALSE(ClaimOn(folder.Path()).Held()) << readOnly;
        }
        EXPECT_EQ(PathExists(ClaimFile(folder)), readOnly);
        EXPECT_TRUE(ClaimOn(folder.Path()).Held()) << readOnly;
    }
}

}  // namespace
