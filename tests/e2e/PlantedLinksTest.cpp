#include "support/LinuxSide.h"
#include "support/PipeServer.h"
#include "support/UpdaterInstallation.h"

#include "base/Handles.h"
#include "base/Utf.h"
#include "system/InstallationClaim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

// The built updater in an installation where a user who may write some of its folders has put
// links and second names at the names the updater writes, locks and deletes, to turn it against
// files elsewhere. Under Wine a Unix link stands in for a Windows link or junction; a hard link
// made on the Linux side is one as on Windows.
namespace {

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

void LinkOnLinux(const std::string& target, const std::string& at, bool hard) {
    OnLinux(std::string(hard ? "ln " : "ln -s ") + InQuotes(UnixPath(target)) + " " + InQuotes(UnixPath(at)));
}

// The whole run as without the links: every file new, the log as always, the main program
// started once.
void ExpectAWholeRun(const UpdaterInstallation& install, const std::string& label) {
    EXPECT_EQ(install.LogBytes(), install.ExpectedLog(Arguments(install))) << label;
    for (const auto& [name, content] : install.Before())
        EXPECT_EQ(install.Installed(name), install.NewContentOf(name)) << label << ": " << name;
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u) << label;
}

// Links at the claim's names, in the installation folder, Reports and doc, to files elsewhere:
// each name is in the way, the run goes ahead on the others, and the files elsewhere stay as
// they were. On Windows the links are reparse points, opened as themselves.
TEST(PlantedLinks, TheClaimLocksAndDeletesNothingThroughALinkOrASecondName) {
    for (const bool hard : {false, true}) {
        UpdaterInstallation install(hard ? "claim-hard-links" : "claim-links");
        if (UnixPath(install.Root()).empty()) GTEST_SKIP() << "needs Wine: the links are made on the Linux side";
        TempFolder elsewhere("elsewhere");
        const LinuxLinksRemoved links(install.Root());
        const std::string folders[] = {install.AppDir(), install.AppDir() + "Reports\\", install.AppDir() + "doc\\"};
        std::vector<std::string> outside;
        for (const std::string& folder : folders) {
            for (const char* name : {InstallationClaim::FileName, InstallationClaim::OtherFileName}) {
                outside.push_back(elsewhere / ("precious" + std::to_string(outside.size())));
                WriteTextFile(outside.back(), "precious");
                LinkOnLinux(outside.back(), folder + name, hard);
            }
        }
        ASSERT_EQ(install.Run(Arguments(install)), 0u);
        ExpectAWholeRun(install, hard ? "hard links" : "links");
        for (const std::string& file : outside) EXPECT_EQ(ReadTextFile(file), "precious") << file;
        for (const std::string& folder : folders) EXPECT_TRUE(PathExists(folder + InstallationClaim::FileName));
    }
}

// Reports a link to the installation folder, or doc one to Reports: the folder reached twice is
// claimed once, and the run goes ahead.
TEST(PlantedLinks, AFolderThatIsALinkToAnotherOfTheRunsFoldersIsClaimedOnce) {
    for (const bool reportsToTheInstallation : {true, false}) {
        UpdaterInstallation install(reportsToTheInstallation ? "reports-link" : "doc-link");
        const std::string app = UnixPath(install.AppDir());
        if (app.empty()) GTEST_SKIP() << "needs Wine: the links are made on the Linux side";
        const LinuxLinksRemoved links(install.Root());
        if (reportsToTheInstallation)
            OnLinux("cd " + InQuotes(app) + " && mv Reports/* . && rmdir Reports && ln -s . Reports");
        else
            OnLinux("cd " + InQuotes(app) + " && mv doc/* Reports/ && rmdir doc && ln -s Reports doc");
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + Arguments(install));
        EXPECT_NE(updater.WaitForWindow("TfmUpdater", 30000), nullptr) << "the updater ended at once";
        ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
        ExpectAWholeRun(install, reportsToTheInstallation ? "Reports" : "doc");
    }
}

// While the run copies its last named file, the log is moved aside and a link to a file
// elsewhere (a command file that an administrator runs) put at its name; the main program cannot
// be started. The failed start's line goes to the log the run wrote, and nothing to the other
// file. The copy is held by the new version's folder, served through a file system of the test's
// own, until the link is there.
TEST(PlantedLinks, TheFailedStartsLineGoesToTheRunsOwnLogWhateverIsThenAtItsName) {
    for (const bool hard : {false, true}) {
        UpdaterInstallation install(hard ? "log-hard-link" : "log-link");
        if (UnixPath(install.Root()).empty()) GTEST_SKIP() << "needs Wine: the link is made on the Linux side";
        if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to hold the run while the link is made";
        const std::string held = "cc3270mt.dll";
        WriteTextFile(install.SourceDir() + held, std::string(2 << 20, 'n'));
        DeleteFileA((install.AppDir() + "ostrellib.exe").c_str());
        DeleteFileA((install.SourceDir() + "ostrellib.exe").c_str());
        TempFolder elsewhere("elsewhere");
        const LinuxLinksRemoved links(install.Root());
        const std::string commands = elsewhere / "nightly.cmd";
        WriteTextFile(commands, "@echo off\r\n");
        const std::string log = install.AppDir() + "OstrelUpdater.log";
        const std::string moved = install.AppDir() + "moved.log";

        HeldRead source(install.SourceDir(), held, 1 << 20);
        ASSERT_TRUE(source.Mounted());
        std::atomic<bool> linked{false};
        std::thread planter([&] {
            if (!source.WaitUntilHeld(RunLimitMs)) return;
            OnLinux("mv " + InQuotes(UnixPath(log)) + " " + InQuotes(UnixPath(moved)));
            LinkOnLinux(commands, log, hard);
            linked = TruncateOnLinux(source.BackingPathOf(held), 1 << 20);
        });
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + Arguments(install));
        const HWND box = updater.WaitForWindow("#32770", RunLimitMs);
        planter.join();
        ASSERT_TRUE(linked) << "the run was not held, or not let go";
        ASSERT_NE(box, nullptr);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_EQ(updater.WaitForExit(30000), 0u);

        EXPECT_EQ(ReadTextFile(commands), "@echo off\r\n") << hard;
        const std::string written = ReadTextFile(moved);
        const std::string lastLine = "Starting program: " + Quote(install.AppDir() + "ostrellib.exe") + " FAILED (" +
                                     SystemErrorText(ERROR_FILE_NOT_FOUND) + ")\r\n";
        ASSERT_GE(written.size(), lastLine.size()) << hard;
        EXPECT_EQ(written.substr(written.size() - lastLine.size()), lastLine) << hard;
    }
}

// Hard links made by a user who may write the installation: one at a backup's name, to a
// read-only file elsewhere, and one at an installed name. Neither file elsewhere changes, its
// read-only attribute included: the template beside the first is replaced and the link stays as
// an old backup would that cannot be deleted; the second is in the way, and its step fails with
// its reason. Hard links behave under Wine as on Windows.
TEST(PlantedLinks, AFileThatHasOtherNamesIsNeitherChangedNorDeleted) {
    UpdaterInstallation install("other-names");
    TempFolder elsewhere("elsewhere");
    const std::string readOnly = elsewhere / "settings.ini";
    const std::string other = elsewhere / "tool.exe";
    WriteTextFile(readOnly, "precious");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteTextFile(other, "precious tool");
    ASSERT_TRUE(CreateHardLinkA((install.AppDir() + "Reports\\_a.fr3").c_str(), readOnly.c_str(), nullptr));
    ASSERT_TRUE(DeleteFileA((install.AppDir() + "Pandex.exe").c_str()));
    ASSERT_TRUE(CreateHardLinkA((install.AppDir() + "Pandex.exe").c_str(), other.c_str(), nullptr));

    ASSERT_EQ(install.Run(Arguments(install)), 0u);
    EXPECT_EQ(ReadTextFile(readOnly), "precious");
    EXPECT_TRUE(IsReadOnly(readOnly)) << "the file elsewhere lost its read-only attribute";
    EXPECT_EQ(ReadTextFile(other), "precious tool");
    EXPECT_EQ(install.Installed("Reports\\_a.fr3"), "precious");
    EXPECT_EQ(install.Installed("Reports\\a.fr3"), install.NewContentOf("Reports\\a.fr3"));
    EXPECT_EQ(install.Installed("Pandex.exe"), "precious tool");
    const std::string reason = "The name is a link, or its file has other names too";
    std::string expected = install.ExpectedLog(Arguments(install));
    const std::string succeeded = install.SucceededGroup("Pandex.exe");
    expected.replace(expected.find(succeeded), succeeded.size(), install.FailedGroup("Pandex.exe", reason));
    EXPECT_EQ(install.LogBytes(), expected);
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// The new version's folder given as a pipe of a server the test runs: the updater reaches it,
// and the server may identify the updater, never act as it, where the system keeps to what a
// client asks for (Wine does not: there the flags of the open, PipeSource in the run tests, are
// what shows it). The run goes on as with any file that cannot be read.
TEST(PipeSource, AServerOfTheNewVersionsFolderCannotActAsTheUpdater) {
    UpdaterInstallation install("pipe-source");
    const std::string name = "ostrel-update-" + std::to_string(GetCurrentProcessId());
    PipeServer server(name + "\\Pandex.exe");
    ASSERT_TRUE(server.Listening()) << GetLastError();
    int level = -2;
    std::thread serving([&] { level = server.LevelOfClient(RunLimitMs); });
    const DWORD exitCode = install.Run(" " + Quote("\\\\.\\pipe\\" + name + "\\"));
    if (level == -2) {
        // The run ended without reaching the pipe: the server's wait is ended for it.
        const KernelHandle reached(CreateFileW(WideFromUtf8("\\\\.\\pipe\\" + name + "\\Pandex.exe").c_str(),
                                               GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    serving.join();
    ASSERT_EQ(exitCode, 0u);
    ASSERT_GE(level, 0) << "the updater did not reach the pipe";
    ExpectIdentificationAtMost(level);
    EXPECT_EQ(install.Installed("Pandex.exe"), install.OldContentOf("Pandex.exe"));
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

// The main program's start by an elevated updater. With a desktop user's shell there, it runs
// under that shell, as from a shortcut: with the user's token, not elevated, and with the command
// line, show state, environment and current directory of every start. Without a shell, or from
// an updater that is not elevated, it is the updater's own child, as ever. Wine runs every
// program elevated, with the limited token of the same user linked to it, and has no shell
// window: here a stand-in of the test's own, run with that limited token, is the shell, and an
// updater started with it is one that is not elevated. What Wine cannot show is a shell of
// another user (an administrator's elevation over a standard user's desktop).
TEST(ElevatedStart, TheMainProgramRunsAsTheDesktopUserWhereTheUpdaterIsElevatedAndAShellIsThere) {
    struct Case {
        const char* what;
        bool shell;
        bool elevated;
    };
    for (const Case c : {Case{"elevated, under the shell", true, true}, Case{"elevated, no shell", false, true},
                         Case{"not elevated, beside the shell", true, false}}) {
        UpdaterInstallation install("elevated-start");
        TempFolder elsewhere("elevated-start-cwd");
        const std::string ready = install.Root() + "\\shell.ready";
        const std::string stop = install.Root() + "\\shell.stop";
        const std::string shellProgram = BuiltProgram("standin_shell.exe");
        std::unique_ptr<ChildProcess> shell;
        if (c.shell) {
            shell = std::make_unique<ChildProcess>(
                shellProgram, Quote(shellProgram) + " " + Quote(ready) + " " + Quote(stop),
                StartOptions{.showState = -1, .currentDir = "", .extraEnvironment = {}, .asDesktopUser = true});
            ASSERT_TRUE(shell->Started()) << c.what << ": no limited token to start the shell with";
            ASSERT_FALSE(WaitForFile(ready, 30000).empty()) << c.what << ": the shell did not start";
        }
        struct StopShell {
            const std::string& stop;
            ~StopShell() { WriteTextFile(stop, ""); }
        } stopShell{stop};

        const std::string arguments = " " + Quote(install.SourceDir());
        ChildProcess updater(install.Updater(), Quote(install.Updater()) + arguments,
                             StartOptions{.showState = -1,
                                          .currentDir = elsewhere.Path(),
                                          .extraEnvironment = {"OSTREL_STANDIN_NOTE=from the updater"},
                                          .asDesktopUser = !c.elevated});
        ASSERT_TRUE(updater.Started()) << c.what;
        ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u) << c.what;
        EXPECT_EQ(install.LogBytes(), install.ExpectedLog(arguments)) << c.what;
        const std::vector<std::string> starts = install.MainProgramStarts(30000);
        ASSERT_EQ(starts.size(), 1u) << c.what;
        const std::string& start = starts[0];
        EXPECT_EQ(start.substr(0, start.find("|time=")),
                  "cmd=" + Quote(install.AppDir() + "ostrellib.exe") + "|cwd=" + elsewhere.Path() +
                      "|flags=" + std::to_string(STARTF_USESHOWWINDOW) + "|show=" + std::to_string(SW_SHOW))
            << c.what;
        const std::string parent = c.shell && c.elevated ? ReadTextFile(ready) : std::to_string(updater.Id());
        const bool elevatedStart = c.elevated && !c.shell;
        EXPECT_NE(
            start.find("|parent=" + parent + "|elevated=" + (elevatedStart ? "1" : "0") + "|note=from the updater"),
            std::string::npos)
            << c.what << ": " << start;
        WriteTextFile(stop, "");
        EXPECT_TRUE(!shell || shell->WaitForExit(30000) == 0u) << c.what;
    }
}

}  // namespace
