#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

// The built updater on a folder that tells letter case apart, as a Linux folder does: a second
// file whose name differs from an installed one only in case makes the name reach two files. The
// step then touches neither: both stay under their names, and the failed copy says why.
namespace {

TEST(CaseTwin, AFileDifferingOnlyInCaseStaysAndSoDoesTheInstalledFile) {
    UpdaterInstallation install("case-twin");
    const std::string folder = UnixPath(install.AppDir());
    ASSERT_FALSE(folder.empty());
    OnLinux("printf twin > " + InQuotes(folder + "/PANDEX.EXE") + " && printf twin > " +
            InQuotes(folder + "/Reports/A.FR3"));
    ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u);
    const std::string failed = "Copying FAILED (More than one file of the folder answers to this name)\r\n";
    struct Twins {
        std::string name, twin;
    };
    for (const Twins& twins : {Twins{"Pandex.exe", "PANDEX.EXE"}, Twins{"Reports\\a.fr3", "Reports\\A.FR3"}}) {
        EXPECT_EQ(install.Installed(twins.twin), "twin") << twins.twin;
        EXPECT_EQ(install.Installed(twins.name), install.OldContentOf(twins.name)) << twins.name;
        EXPECT_FALSE(install.HasInstalled(BackupOf(twins.name))) << twins.name;
        EXPECT_NE(install.LogBytes().find("Copying file: " + Quote(install.SourceDir() + twins.name) + " to " +
                                          Quote(install.AppDir() + twins.name) + "\r\n" + failed),
                  std::string::npos)
            << install.LogBytes();
    }
    EXPECT_EQ(install.Installed("VaultDesk.exe"), install.NewContentOf("VaultDesk.exe"));
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

}  // namespace
