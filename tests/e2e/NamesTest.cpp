#include "core/NamedFiles.h"
#include "support/Installation.h"
#include "support/UpdaterProcess.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

// Names beyond the ANSI code page, given as the system holds them by a wide-character caller:
// each case is a fault that a program reading names through the A functions makes (they turn
// "Ａ" into "A", "＼" into "\", "＂" into a quote, and what has no look-alike into "?"). CTest
// runs the suite under code pages 1252, 1251 and 932.
namespace {

struct NameCase {
    const char* label;
    std::string appFolder;     // the installation, in the case's folder
    std::string sourceFolder;  // the new version
    std::vector<std::string> templates;
    // Files of the case's folder that a look-alike would name, and the installation beside it
    // whose main program a look-alike would start.
    std::vector<std::string> decoys = {};
    std::string otherInstallation = "";
};

const NameCase Cases[] = {
    {.label = "own installation",
     .appFolder = "inst-\uFF21",
     .sourceFolder = "src",
     .templates = {"a.fr3"},
     .decoys = {"inst-A\\Reports\\a.fr3", "inst-A\\Pandex.exe", "inst-A\\OstrelUpdater.log"},
     .otherInstallation = "inst-A"},
    {.label = "newer source",
     .appFolder = "inst",
     .sourceFolder = "src-\uFF21",
     .templates = {"a.fr3"},
     .decoys = {"src-A\\Reports\\a.fr3", "src-A\\Pandex.exe", "src-A\\doc\\ostrel.chm"}},
    {.label = "template within Reports",
     .appFolder = "inst",
     .sourceFolder = "src",
     .templates = {"..\uFF3Cx.fr3", "a.fr3"},
     .decoys = {"inst\\x.fr3", "src\\x.fr3"}},
    {.label = "templates of every alphabet",
     .appFolder = "inst",
     .sourceFolder = "src",
     .templates = {"a.fr3", "\u03B1.fr3", "\u03B2.fr3", "\u00DF.fr3", "\u62A5\u544A.fr3",
                   "\u041E\u0442\u0447\u0451\u0442.fr3", "caf\u00E9.fr3", "cafe.fr3", "\u8868.fr3"}},
    {.label = "installation folder",
     .appFolder = "Users\\\u62A5\u544A Andr\u00E9\\Ostrel",
     .sourceFolder = "src",
     .templates = {"a.fr3"}},
    {.label = "fullwidth quote",
     .appFolder = "inst",
     .sourceFolder = "src\uFF02new",
     .templates = {"a.fr3"},
     .decoys = {"srcnew\\Pandex.exe"}},
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

std::string OldContent(const std::string& name) { return "old " + name; }
std::string NewContent(const std::string& name) { return "new " + name; }
std::string DecoyContent(const std::string& name) { return "decoy " + name; }

class Names : public testing::TestWithParam<NameCase> {};

std::string InLog(const std::string& text) { return InCodePage(text, GetACP()); }

TEST_P(Names, EveryNameIsTheOneOnDisk) {
    const NameCase& c = GetParam();
    TempFolder root("names");
    const std::string appDir = root / c.appFolder + "\\";
    const std::string sourceDir = root / c.sourceFolder + "\\";
    std::vector<std::string> names;
    for (const std::string& name : c.templates) names.push_back("Reports\\" + name);
    for (const NamedFile& file : NamedFiles) names.push_back(std::string(file.subfolder) + file.name);
    for (const std::string& name : names) {
        WriteTextFile(appDir + name, OldContent(name));
        if (name != MainProgramName) WriteTextFile(sourceDir + name, NewContent(name));
    }
    ASSERT_TRUE(CopyTestFile(BuiltProgram("standin_main.exe"), sourceDir + MainProgramName));
    for (const std::string& decoy : c.decoys) WriteTextFile(root / decoy, DecoyContent(decoy));
    const std::string otherMainProgram = root / c.otherInstallation + "\\" + MainProgramName;
    if (!c.otherInstallation.empty()) {
        ASSERT_TRUE(CopyTestFile(BuiltProgram("standin_main.exe"), otherMainProgram));
    }
    const std::string updater = appDir + "OstrelUpdater.exe";
    ASSERT_TRUE(CopyTestFile(BuiltProgram("OstrelUpdater.exe"), updater));

    const std::string commandLine = Quote(updater) + " " + Quote(sourceDir);
    ChildProcess run(updater, commandLine);
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.WaitForExit(RunLimitMs), 0u);

    // Every file under its own name, and nothing that a look-alike names.
    for (const std::string& name : names) {
        const std::string expected = name == MainProgramName ? ReadTextFile(sourceDir + name) : NewContent(name);
        EXPECT_EQ(ReadTextFile(appDir + name), expected) << name;
        EXPECT_FALSE(PathExists(appDir + BackupOf(name))) << name;
    }
    for (const std::string& decoy : c.decoys) EXPECT_EQ(ReadTextFile(root / decoy), DecoyContent(decoy)) << decoy;
    if (!c.otherInstallation.empty()) {
        EXPECT_FALSE(PathExists(root / c.otherInstallation + "\\started.log"));
    }

    // The main program, started from the installation's own folder.
    const std::vector<std::string> starts = LogLines(WaitForFile(appDir + "started.log", 30000));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(0, starts[0].find('|')), "cmd=" + Quote(appDir + MainProgramName));

    // The log in the ANSI code page: every step succeeded, each name as the code page holds it.
    const std::string log = ReadTextFile(appDir + "OstrelUpdater.log");
    EXPECT_EQ(log.rfind("TfmUpdater::FormCreate\r\n" + InLog(commandLine) +
                            "\r\nTfmUpdater::FormShow 1\r\nTfmUpdater::FormShow 2\r\nSTART\r\n",
                        0),
              0u)
        << log;
    for (const std::string& name : names) {
        const std::string group = "Renaming file: " + Quote(appDir + name) + " to " + Quote(appDir + BackupOf(name)) +
                                  "\r\nCopying file: " + Quote(sourceDir + name) + " to " + Quote(appDir + name) +
                                  "\r\nCopying OK\r\n";
        EXPECT_NE(log.find(InLog(group)), std::string::npos) << name << "\n" << log;
    }
    EXPECT_EQ(LogLines(log).size(), 5 + 3 * names.size()) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, Names, testing::ValuesIn(Cases), [](const testing::TestParamInfo<NameCase>& param) {
    std::string name;
    for (const char* c = param.param.label; *c; ++c) name += *c == ' ' ? '_' : *c;
    return name;
});

// What the log shows of names beyond the code page: "?" for each character it lacks, never a
// look-alike that names another real file.
TEST(Names, TheLogHoldsAQuestionMarkForWhatTheCodePageLacks) {
    TempFolder root("names-log");
    const std::string appDir = root / "inst-\uFF21 \u62A5\\";
    const std::string updater = appDir + "OstrelUpdater.exe";
    MakeFolder(appDir);
    ASSERT_TRUE(CopyTestFile(BuiltProgram("OstrelUpdater.exe"), updater));
    ChildProcess run(updater, Quote(updater));
    ASSERT_EQ(run.WaitForExit(RunLimitMs), 0u);
    const std::string line = root.Path() + "\\inst-" + (GetACP() == 932 ? "\x82\x60" : "?") + " ?\\OstrelUpdater.exe";
    EXPECT_EQ(ReadTextFile(appDir + "OstrelUpdater.log"),
              "TfmUpdater::FormCreate\r\n\"" + line + "\"\r\nTfmUpdater::FormShow 1\r\nTfmUpdater::FormShow 2\r\n");
}

}  // namespace
