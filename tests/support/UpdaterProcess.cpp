#include "UpdaterProcess.h"

#include "TestFiles.h"

#include <tlhelp32.h>

namespace {

// The test's environment with extra variables added, as an ANSI environment block.
std::vector<char> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<char> block;
    if (LPCH current = GetEnvironmentStringsA()) {
        for (const char* entry = current; *entry; entry += std::char_traits<char>::length(entry) + 1) {
            const std::string text(entry);
            bool replaced = false;
            for (const std::string& added : extra)
                replaced = replaced || _strnicmp(text.c_str(), added.c_str(), added.find('=') + 1) == 0;
            if (!replaced) block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
        }
        FreeEnvironmentStringsA(current);
    }
    for (const std::string& added : extra) block.insert(block.end(), added.c_str(), added.c_str() + added.size() + 1);
    block.push_back('\0');
    return block;
}

struct WindowSearch {
    DWORD processId;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (owner == search->processId && lstrcmpA(name, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& exePath, const std::string& commandLine, const StartOptions& options) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (options.showState >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(options.showState);
    }
    std::vector<char> environment = EnvironmentWith(options.extraEnvironment);
    PROCESS_INFORMATION started{};
    if (CreateProcessA(exePath.empty() ? nullptr : exePath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                       options.currentDir.empty() ? nullptr : options.currentDir.c_str(), &startup, &started)) {
        process_.reset(started.hProcess);
        KernelHandle thread(started.hThread);
        id_ = started.dwProcessId;
    }
}

ChildProcess::~ChildProcess() { Kill(); }

DWORD ChildProcess::WaitForExit(DWORD timeoutMs) {
    if (!process_) return STILL_ACTIVE;
    if (WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

void ChildProcess::Kill() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

HWND ChildProcess::WaitForWindow(const char* className, DWORD timeoutMs) const {
    const DWORD start = GetTickCount();
    do {
        WindowSearch search{id_, className, nullptr};
        EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

void KillProcessesUnder(const std::string& folder) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                         entry.th32ProcessID));
        if (!process) continue;
        char path[MAX_PATH * 2];
        DWORD length = sizeof path;
        if (QueryFullProcessImageNameA(process.get(), 0, path, &length) &&
            _strnicmp(path, folder.c_str(), folder.size()) == 0) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
        }
    }
}

std::string BuiltProgram(const std::string& name) { return ThisProgramFolder() + "\\" + name; }

std::string Quote(const std::string& text) { return "\"" + text + "\""; }
