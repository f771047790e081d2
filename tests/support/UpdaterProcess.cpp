/*
 * Starts programs for tests, watches them and makes sure they end. The ChildProcess constructor
 * builds the environment and, when asked, a limited token, then keeps the process handle and id
 * that the other methods work with: waits and Kill use the handle, the window search uses the id.
 * When nothing was started the handle stays empty, waits report STILL_ACTIVE and Kill does
 * nothing. KillProcessesUnder needs no ChildProcess: it finds processes by their program's path,
 * so it also reaches those that a child started.
 */
#include "UpdaterProcess.h"

#include "TestFiles.h"
#include "base/Utf.h"

#include <tlhelp32.h>

namespace {

using EnvironmentBlock = Owned<LPWCH, &::FreeEnvironmentStringsW>;

// The test's environment with extra variables added, as a Unicode environment block.
std::vector<wchar_t> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<wchar_t> block;
    const auto add = [&](const std::wstring& entry) {
        // The extra 1 takes the terminating null along, since the entries of a block are told
        // apart by it.
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    };
    if (const EnvironmentBlock current{GetEnvironmentStringsW()}) {
        for (const wchar_t* entry = current.get(); *entry; entry += std::char_traits<wchar_t>::length(entry) + 1) {
            const std::wstring text(entry);
            bool replaced = false;
            for (const std::string& added : extra) {
                // The name keeps its "=", so that an added "PATH=x" replaces "Path=..." but leaves
                // "PATHEXT=..." alone.
                const std::wstring name = WideFromUtf8(added.substr(0, added.find('=') + 1));
                replaced = replaced || _wcsnicmp(text.c_str(), name.c_str(), name.size()) == 0;
            }
            if (!replaced) add(text);
        }
    }
    for (const std::string& added : extra) add(WideFromUtf8(added));
    // An empty entry, a second null after the last one's own, ends the block.
    block.push_back(L'\0');
    return block;
}

// A primary token of the limited token linked to this process's own; null where there is none.
KernelHandle DesktopUsersToken() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return KernelHandle();
    const KernelHandle owned(own);
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) return KernelHandle();
    const KernelHandle limited(linked.LinkedToken);
    HANDLE primary = nullptr;
    // CreateProcessAsUserW wants a primary token, so the linked one is duplicated as that type.
    if (!DuplicateTokenEx(limited.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary))
        return KernelHandle();
    return KernelHandle(primary);
}

// What goes through EnumWindows' single parameter: the first two fields say what to look for, and
// MatchWindow sets found.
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
        // FALSE ends the enumeration at the first match and makes EnumWindows itself return FALSE,
        // so callers look at found instead.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& exePath, const std::string& commandLine, const StartOptions& options) {
    // A string of its own, because CreateProcessW may write into the command line it is given.
    std::wstring line = WideFromUtf8(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (options.showState >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(options.showState);
    }
    std::vector<wchar_t> environment = EnvironmentWith(options.extraEnvironment);
    const std::wstring currentDir = WideFromUtf8(options.currentDir);
    PROCESS_INFORMATION started{};
    const std::wstring program = WideFromUtf8(exePath);
    const KernelHandle token = options.asDesktopUser ? DesktopUsersToken() : KernelHandle();
    // Without a limited token nothing is started, rather than a program with this process's full
    // rights.
    if (options.asDesktopUser && !token) return;
    // An empty exePath is passed as null, and the system then takes the program from the command
    // line's first word.
    const BOOL made =
        token ? CreateProcessAsUserW(token.get(), exePath.empty() ? nullptr : program.c_str(), line.data(), nullptr,
                                     nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                     currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &started)
              : CreateProcessW(exePath.empty() ? nullptr : program.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(),
                               currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &started);
    if (made) {
        // As long as this handle is open the system gives the id to no other process, so
        // WaitForWindow cannot match a stranger's window.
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

DWORD ChildProcess::WaitForExitClosingBoxes(DWORD timeoutMs, bool& boxShown) {
    DWORD code = STILL_ACTIVE;
    boxShown = false;
    for (const DWORD start = GetTickCount(); code == STILL_ACTIVE && GetTickCount() - start < timeoutMs;) {
        code = WaitForExit(50);
        // "#32770" is the window class of dialogs, message boxes among them. The box is looked for
        // once in each round of up to 50 ms, so several boxes in a row are each answered with OK;
        // posting does not wait for the program to handle it.
        if (const HWND box = WaitForWindow("#32770", 0)) {
            boxShown = true;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return code;
}

void ChildProcess::Kill() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        // TerminateProcess returns before the process is gone, and until then its program file
        // cannot be deleted.
        WaitForSingleObject(process_.get(), 5000);
    }
}

HWND ChildProcess::WaitForWindow(const char* className, DWORD timeoutMs) const {
    const DWORD start = GetTickCount();
    // Looks at least once, which a timeout of 0 relies on.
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
        // The three rights serve the path query, the termination and the wait; a process that does
        // not grant them is passed over.
        KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                         entry.th32ProcessID));
        if (!process) continue;
        wchar_t path[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        const std::wstring wideFolder = WideFromUtf8(folder);
        if (QueryFullProcessImageNameW(process.get(), 0, path, &length) &&
            _wcsnicmp(path, wideFolder.c_str(), wideFolder.size()) == 0) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
        }
    }
}

// Expects the built programs beside the test program.
std::string BuiltProgram(const std::string& name) { return ThisProgramFolder() + "\\" + name; }

std::string Quote(const std::string& text) { return "\"" + text + "\""; }
