#include "core/NamedFiles.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

// The updater where the platform differs: a drive root, a double-byte code page.
namespace {

// Run by CTest with OSTREL_TEST_DRIVE naming a drive letter mapped to an empty folder.
TEST(DriveRoot, AnUpdaterInADriveRootWorksThroughTheDoubledSeparator) {
    const char* drive = std::getenv("OSTREL_TEST_DRIVE");
    if (!drive)
        GTEST_SKIP() << "needs OSTREL_TEST_DRIVE: run as scripts/test -R e2e_drive_root (tests/e2e/with-drive maps "
                        "a drive to a folder)";
    const std::string root = std::string(drive) + "\\";
    UpdaterInstallation source("drive-root");
    for (const std::string& name : FolderEntries(root)) RemoveTree(root + name);
    CopyTestFile(source.Updater(), root + "OstrelUpdater.exe");
    WriteTextFile(root + "Pandex.exe", "old Pandex.exe");

    const std::string updater = root + "OstrelUpdater.exe";
    const std::string commandLine = Quote(updater) + " " + Quote(source.SourceDir());
    ChildProcess run(updater, commandLine);
    ASSERT_EQ(run.WaitForExit(RunLimitMs), 0u);

    const std::string log = ReadTextFile(root + "OstrelUpdater.log");
    const std::string appDir = std::string(drive) + "\\\\";
    EXPECT_EQ(log.rfind("TfmUpdater::FormCreate\r\n" + commandLine + "\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("Renaming file: " + Quote(appDir + "Pandex.exe") + " to " + Quote(appDir + "_Pandex.exe")),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadTextFile(root + "Pandex.exe"), source.NewContentOf("Pandex.exe"));
    EXPECT_FALSE(PathExists(root + "_Pandex.exe"));
    EXPECT_EQ(ReadTextFile(root + "Reports\\a.fr3"), source.NewContentOf("Reports\\a.fr3"));
    const std::vector<std::string> starts = LogLines(WaitForFile(root + "started.log", 30000));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(0, starts[0].find('|')), "cmd=" + Quote(appDir + "ostrellib.exe"));
}

// Run by CTest under code page 932, where "表" is the two bytes "\x95\x5C", the second one "\".
TEST(DoubleByte, PathsWhoseCharactersEndInABackslashByteAreTakenWhole) {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
    TempFolder root("dbcs");
    // The installation's folder and the source's both end in that character; the source is given
    // without a trailing separator, so every path of the run joins after it.
    const std::string appDir = root.Path() + "\\inst\u8868\\";
    const std::string sourceDir = root.Path() + "\\src\u8868";
    for (const NamedFile& file : NamedFiles) {
        WriteTextFile(appDir + file.subfolder + file.name, "old");
        WriteTextFile(sourceDir + "\\" + file.subfolder + file.name, "new");
    }
    // The new main program runs: a run ends by starting it.
    CopyTestFile(BuiltProgram("standin_main.exe"), sourceDir + "\\" + MainProgramName);
    const std::string newMainProgram = ReadTextFile(sourceDir + "\\" + MainProgramName);
    WriteTextFile(appDir + "Reports\\a.fr3", "old");
    WriteTextFile(sourceDir + "\\Reports\\a.fr3", "new");
    const std::string updater = appDir + "OstrelUpdater.exe";
    CopyTestFile(BuiltProgram("OstrelUpdater.exe"), updater);

    ChildProcess run(updater, Quote(updater) + " " + Quote(sourceDir));
    ASSERT_EQ(run.WaitForExit(RunLimitMs), 0u);
    const std::string log = ReadTextFile(appDir + "OstrelUpdater.log");
    const std::string loggedAppDir = root.Path() + "\\inst\x95\x5C\\";
    const std::string loggedSourceDir = root.Path() + "\\src\x95\x5C";
    EXPECT_NE(log.find("Copying file: " + Quote(loggedSourceDir + "\\Reports\\a.fr3") + " to " +
                       Quote(loggedAppDir + "Reports\\a.fr3") + "\r\nCopying OK\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadTextFile(appDir + "Reports\\a.fr3"), "new");
    for (const NamedFile& file : NamedFiles) {
        EXPECT_EQ(ReadTextFile(appDir + file.subfolder + file.name), file.mainProgram ? newMainProgram : "new")
            << file.name;
    }
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
}

}  // namespace
