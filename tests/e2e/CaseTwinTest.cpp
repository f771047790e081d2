#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

// The built updater on a folder that tells letter case apart, as a Linux folder does: a second
// file whose name differs from an installed one only in case is in the way of the new file's
// copy once the installed one is moved aside. It is not the run's: it stays, and so does the
// installed file, in its backup.
namespace {

TEST(CaseTwin, AFileDifferingOnlyInCaseStaysAndTheInstalledFileBesideIt) {
    UpdaterInstallation install("case-twin");
    const std::string folder = UnixPath(install.AppDir());
    ASSERT_FALSE(folder.empty());
    OnLinux("printf twin > " + InQuotes(folder + "/PANDEX.EXE") + " && printf twin > " +
            InQuotes(folder + "/Reports/A.FR3"));
    ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u);
    const std::string exists = "Copying FAILED (" + SystemErrorText(ERROR_FILE_EXISTS) + ")";
    struct Twins {
        std::string name, twin;
    };
    for (const Twins& twins : {Twins{"Pandex.exe", "PANDEX.EXE"}, Twins{"Reports\\a.fr3", "Reports\\A.FR3"}}) {
        EXPECT_EQ(install.Installed(twins.twin), "twin") << twins.twin;
        EXPECT_EQ(install.Installed(BackupOf(twins.name)), install.OldContentOf(twins.name)) << twins.name;
        EXPECT_NE(install.LogBytes().find("Copying file: " + Quote(install.SourceDir() + twins.name) + " to " +
                                          Quote(install.AppDir() + twins.name) + "\r\n" + exists),
                  std::string::npos)
            << install.LogBytes();
    }
    EXPECT_EQ(install.Installed("VaultDesk.exe"), install.NewContentOf("VaultDesk.exe"));
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

}  // namespace
