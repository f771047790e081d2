#include "MainProgram.h"

#include "base/Elevation.h"
#include "base/Handles.h"
#include "base/Utf.h"

#include <windows.h>

#include <vector>

namespace {

// The desktop user's shell (Explorer), which a program started from a shortcut runs under: a
// handle to start a program as its child, and so with its token. Null where the updater is not
// elevated (it then has that user's rights already) or no shell runs.
KernelHandle ShellToStartUnder() {
    if (!RunsElevated()) return KernelHandle();
    DWORD shell = 0;
    if (const HWND window = GetShellWindow()) GetWindowThreadProcessId(window, &shell);
    if (shell == 0) return KernelHandle();
    return KernelHandle(OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shell));
}

// The start-up attribute that names the process a new one is started under: its child, with its
// token. The value stays here for as long as the list does.
class ParentAttribute {
public:
    explicit ParentAttribute(HANDLE parent) : parent_(parent) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialized_ = list;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent_, sizeof parent_, nullptr,
                                      nullptr))
            list_ = list;
    }
    ~ParentAttribute() {
        if (initialized_) DeleteProcThreadAttributeList(initialized_);
    }
    ParentAttribute(const ParentAttribute&) = delete;
    ParentAttribute& operator=(const ParentAttribute&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }  // null where it could not be made

private:
    HANDLE parent_;
    std::vector<BYTE> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST initialized_ = nullptr;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// An elevated updater starts the main program as the desktop user's: a program that someone
// put at its name, or that the new version brought, would otherwise run with an administrator's
// rights. Its command line, show state, environment and current directory are the updater's, as
// with every other start.
unsigned long StartMainProgram(const std::string& path) {
    // The application name keeps the search path out; the quotes keep spaces from splitting it.
    const std::wstring program = WideFromUtf8(path);
    std::wstring commandLine = L"\"" + program + L"\"";

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_SHOW;
    DWORD flags = 0;
    const KernelHandle shell = ShellToStartUnder();
    const ParentAttribute underShell(shell.get());
    if (shell && underShell.List()) {
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = underShell.List();
        flags = EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup.StartupInfo, &started))
        return GetLastError();
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    return 0;
}
