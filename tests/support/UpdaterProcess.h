#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <string>
#include <vector>

// How long a test lets an updater run before it gives up: a safety net for a hung program, far
// beyond what a run takes even on a small, busy machine.
constexpr DWORD RunLimitMs = 300000;

struct StartOptions {
    int showState = -1;                         // STARTUPINFO's wShowWindow; -1 gives none
    std::string currentDir;                     // empty: the test's own
    std::vector<std::string> extraEnvironment;  // "NAME=value", added to the test's own
    // With the limited token linked to the test's own: as the desktop user, not elevated, where
    // the test runs elevated (Wine runs every program so).
    bool asDesktopUser = false;
};

// A program of the build started as a current program starts another, by CreateProcessW with an
// exact command line (UTF-8 here, as every text of the tests). One still running when the test
// ends is killed. With no exePath the command line names the program, which may then be one of
// the Linux side (Z:\bin\sh -c ...).
class ChildProcess {
public:
    ChildProcess(const std::string& exePath, const std::string& commandLine, const StartOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD Id() const { return id_; }
    // The exit code, or STILL_ACTIVE when it has not ended within timeoutMs.
    DWORD WaitForExit(DWORD timeoutMs);
    // The same, answering with OK every message box the program shows meanwhile; whether it
    // showed one goes to boxShown.
    DWORD WaitForExitClosingBoxes(DWORD timeoutMs, bool& boxShown);
    void Kill();
    // The process's top-level window of this class, once it exists; null after timeoutMs.
    HWND WaitForWindow(const char* className, DWORD timeoutMs) const;

private:
    KernelHandle process_;
    DWORD id_ = 0;
};

// Ends every process whose program lies in folder, such as a main program that a killed updater
// left half started.
void KillProcessesUnder(const std::string& folder);

std::string BuiltProgram(const std::string& name);  // a program beside the test executable
std::string Quote(const std::string& text);
