#include "base/ErrorText.h"
#include "core/NamedFiles.h"
#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

// The built updater, started as a user starts it, in an installation of its own.
namespace {

const char* const Header = "TfmUpdater::FormCreate\r\n";

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool WaitUntilIconic(HWND window) {
    const DWORD start = GetTickCount();
    while (!IsIconic(window) && GetTickCount() - start < 5000) Sleep(5);
    return IsIconic(window) != FALSE;
}

void ExpectUnchanged(const UpdaterInstallation& install) {
    for (const auto& [name, content] : install.Before()) EXPECT_EQ(install.Installed(name), content) << name;
}

// The log's four lines of the start, and nothing else done.
void ExpectEndedWithoutARun(const UpdaterInstallation& install, const std::string& commandLine) {
    EXPECT_EQ(install.LogBytes(),
              Lines({"TfmUpdater::FormCreate", commandLine, "TfmUpdater::FormShow 1", "TfmUpdater::FormShow 2"}));
    ExpectUnchanged(install);
    EXPECT_TRUE(install.MainProgramStarts(0).empty());
}

TEST(Lifecycle, WithoutAnArgumentWritesFourLinesAndTouchesNothing) {
    UpdaterInstallation install("no-argument");
    const std::string commandLine = Quote(install.Updater());
    ChildProcess updater(install.Updater(), commandLine);
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    ExpectEndedWithoutARun(install, commandLine);
}

// Further arguments are ignored, an empty quoted one in front is skipped, and the command line
// reaches the log as it is, "%" and all.
TEST(Lifecycle, AFullRunReplacesEverythingAndStartsTheMainProgram) {
    UpdaterInstallation install("full-run");
    TempFolder elsewhere("cwd");
    WriteTextFile(install.AppDir() + "OstrelUpdater.log", "the log of an earlier run, longer than this one will be");
    const std::string arguments = " \"\" " + Quote(install.SourceDir()) + " second %PATH% \"third\"";
    StartOptions options;
    options.currentDir = elsewhere.Path();
    ASSERT_EQ(install.Run(arguments, options), 0u);

    std::string expected = Header + Quote(install.Updater()) + arguments +
                           "\r\nTfmUpdater::FormShow 1\r\nTfmUpdater::FormShow 2\r\nSTART\r\n" +
                           install.SucceededGroup("Reports\\a.fr3");
    for (const NamedFile& file : NamedFiles)
        expected += install.SucceededGroup(std::string(file.subfolder) + file.name);
    EXPECT_EQ(install.LogBytes(), expected);

    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    EXPECT_TRUE(install.NoBackupLeft());

    const std::vector<std::string> starts = install.MainProgramStarts(30000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].substr(0, starts[0].find("|time=")),
              "cmd=" + Quote(install.AppDir() + "ostrellib.exe") + "|cwd=" + elsewhere.Path() +
                  "|flags=" + std::to_string(STARTF_USESHOWWINDOW) + "|show=" + std::to_string(SW_SHOW));
}

// A main program that cannot be started, because neither the installation nor the new version has
// it or because the new version's is no program: the log's last line says so, one error box
// tells the user, and the updater ends when it is closed, with code 0. The reason is the system's
// own text, filled with the program's path where it has a place for a name ("Bad EXE format for
// %1").
TEST(Lifecycle, AMainProgramThatCannotBeStartedIsLoggedAndShownInAnErrorBox) {
    for (const bool missing : {true, false}) {
        UpdaterInstallation install(missing ? "no-main" : "bad-main");
        const std::string mainProgram = install.AppDir() + "ostrellib.exe";
        DeleteFileA(mainProgram.c_str());
        if (missing)
            DeleteFileA((install.SourceDir() + "ostrellib.exe").c_str());
        else
            WriteTextFile(install.SourceDir() + "ostrellib.exe", "not a program");
        const std::string arguments = " " + Quote(install.SourceDir());
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + arguments);
        const HWND box = updater.WaitForWindow("#32770", 60000);
        ASSERT_NE(box, nullptr) << missing;

        const std::string reason =
            missing ? SystemErrorText(ERROR_FILE_NOT_FOUND) : ErrorTextOf(ERROR_BAD_EXE_FORMAT, mainProgram);
        EXPECT_TRUE(missing || reason.find(mainProgram) != std::string::npos) << reason;
        EXPECT_EQ(install.LogBytes(), install.ExpectedLog(arguments, missing ? "ostrellib.exe" : "") +
                                          "Starting program: " + Quote(mainProgram) + " FAILED (" + reason + ")\r\n");
        // The box's window exists a moment before it holds its texts.
        char text[1024] = "";
        const DWORD start = GetTickCount();
        while (!GetDlgItemTextA(box, 0xFFFF, text, sizeof text) && GetTickCount() - start < 30000) Sleep(10);
        const std::string message = text;  // the box's message
        GetWindowTextA(box, text, sizeof text);
        EXPECT_STREQ(text, "Ostrel Updater");
        EXPECT_NE(message.find("could not be started"), std::string::npos) << message;
        for (const std::string& part : {mainProgram, reason, install.AppDir() + "OstrelUpdater.log"})
            EXPECT_NE(message.find(part), std::string::npos) << part << " is not in: " << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << message;
        EXPECT_EQ(install.LogBytes().find('%'), std::string::npos);
        EXPECT_EQ(updater.WaitForExit(500), static_cast<DWORD>(STILL_ACTIVE)) << "ended before the box was closed";

        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_EQ(updater.WaitForExit(30000), 0u) << "a second box, or no end";
        EXPECT_TRUE(install.MainProgramStarts(0).empty());
    }
}

TEST(Lifecycle, ACloseRequestBeforeTheFirstTickEndsWithoutARun) {
    UpdaterInstallation install("close-early");
    const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
    ChildProcess updater(install.Updater(), commandLine);
    const HWND window = updater.WaitForWindow("TfmUpdater", 30000);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    ExpectEndedWithoutARun(install, commandLine);
}

TEST(Lifecycle, ACloseRequestDuringTheRunDoesNotInterruptIt) {
    std::vector<std::string> templates;
    for (int i = 0; i < 300; ++i) templates.push_back("t" + std::to_string(i) + ".fr3");
    UpdaterInstallation install("close-during", templates);
    ChildProcess updater(install.Updater(), Quote(install.Updater()) + " " + Quote(install.SourceDir()));
    const HWND window = updater.WaitForWindow("TfmUpdater", 30000);
    ASSERT_NE(window, nullptr);
    // The run has begun once the gauge shows.
    const DWORD start = GetTickCount();
    while (install.LogBytes().find("Copying OK") == std::string::npos && GetTickCount() - start < RunLimitMs) Sleep(10);
    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// A second start on an installation whose update is under way (a double click, the main program
// starting it twice) ends at once and leaves the first run to itself; an updater of another
// installation runs beside it.
TEST(Lifecycle, ASecondStartDuringARunEndsAtOnceAndChangesNothing) {
    std::vector<std::string> templates;
    for (int i = 0; i < 600; ++i) templates.push_back("t" + std::to_string(i) + ".fr3");
    UpdaterInstallation install("two-starts", templates);
    UpdaterInstallation other("two-starts-other");
    const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
    ChildProcess first(install.Updater(), commandLine);
    const DWORD start = GetTickCount();
    while (install.LogBytes().find("Copying OK") == std::string::npos && GetTickCount() - start < RunLimitMs) Sleep(5);

    // The same folder, written in other letters' case.
    std::string shouted = install.Updater();
    CharUpperBuffA(&shouted[0], static_cast<DWORD>(shouted.size()));
    ChildProcess second(shouted, Quote(shouted) + " " + Quote(install.SourceDir()));
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(30000), 0u);
    EXPECT_EQ(first.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the first run ended before the second start";
    EXPECT_EQ(other.Run(" " + Quote(other.SourceDir())), 0u);
    EXPECT_EQ(other.MainProgramStarts(30000).size(), 1u);

    ASSERT_EQ(first.WaitForExit(RunLimitMs), 0u);
    const std::vector<std::string> log = LogLines(install.LogBytes());
    ASSERT_GT(log.size(), 4u);
    EXPECT_EQ(Lines({log.begin(), log.begin() + 4}),
              Lines({"TfmUpdater::FormCreate", commandLine, "TfmUpdater::FormShow 1", "TfmUpdater::FormShow 2"}));
    EXPECT_EQ(CheckRunLines(log, 4), "");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Copying OK"), static_cast<long>(install.Before().size()));
    EXPECT_EQ(log.size(), 5 + 3 * install.Before().size());
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
    Sleep(1000);
    EXPECT_EQ(install.MainProgramStarts(0).size(), 1u) << "the main program was started twice";
}

// A start that stalls while the window is made (a loaded machine; a scanner examining the new
// files) still shows the window before the run: the log holds every line, in order.
TEST(Lifecycle, AStartThatStallsShowsTheWindowBeforeTheRun) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        UpdaterInstallation install("stalled");
        const std::string arguments = " " + Quote(install.SourceDir());
        const std::string script = install.Root() + "\\stop.sh";
        StopWhenFileAppears(install.Updater(), install.AppDir() + "OstrelUpdater.log", 2000, script);
        ASSERT_EQ(install.Run(arguments), 0u) << attempt;
        ASSERT_TRUE(PathExists(script + ".stopped")) << attempt << ": the updater was not stopped";
        EXPECT_EQ(install.LogBytes(), install.ExpectedLog(arguments)) << attempt;
        EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u) << attempt;
    }
}

// Started minimised the window is not shown, and the show event waits until the user restores
// it; the run takes place either way.
TEST(Lifecycle, AMinimisedStartRunsAndRaisesTheShowEventOnlyWhenRestored) {
    for (const bool restored : {false, true}) {
        UpdaterInstallation install("minimised");
        const std::string commandLine = Quote(install.Updater()) + " " + Quote(install.SourceDir());
        StartOptions options;
        options.showState = SW_SHOWMINNOACTIVE;
        ChildProcess updater(install.Updater(), commandLine, options);
        const HWND window = updater.WaitForWindow("TfmUpdater", 30000);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitUntilIconic(window));
        if (restored) ShowWindow(window, SW_RESTORE);
        ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
        const std::string shown = restored ? "TfmUpdater::FormShow 1\r\nTfmUpdater::FormShow 2\r\n" : "";
        EXPECT_EQ(install.LogBytes().substr(0, install.LogBytes().find("Renaming")),
                  Header + commandLine + "\r\n" + shown + "START\r\n");
        for (const auto& [name, content] : install.Before())
            EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << name;
        EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
    }
}

TEST(Lifecycle, AMinimisedStartWithoutASourceEndsAtTheFirstTick) {
    UpdaterInstallation install("minimised-empty");
    const std::string commandLine = Quote(install.Updater());
    StartOptions options;
    options.showState = SW_SHOWMINNOACTIVE;
    ASSERT_EQ(install.Run("", options), 0u);
    EXPECT_EQ(install.LogBytes(), Lines({"TfmUpdater::FormCreate", commandLine}));
    ExpectUnchanged(install);
}

}  // namespace
