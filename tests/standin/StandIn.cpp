// A stand-in for the family's main program: it records how it was started in "started.log"
// beside itself (command line and current folder in UTF-8, start-up show state, the moment it
// started, the process that started it, whether it runs elevated, and OSTREL_STANDIN_NOTE from
// its environment), then stays for OSTREL_STANDIN_STAY_MS milliseconds when that is set, and ends.
#include "base/Elevation.h"
#include "base/FileStream.h"
#include "base/Handles.h"
#include "base/Utf.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DWORD ParentProcessId() {
    const KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    for (BOOL more = Process32FirstW(snapshot.get(), &process); more; more = Process32NextW(snapshot.get(), &process)) {
        if (process.th32ProcessID == GetCurrentProcessId()) return process.th32ParentProcessID;
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long moment = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;

    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring log(path, length);
    log.resize(log.find_last_of(L'\\') + 1);
    log += L"started.log";

    wchar_t folder[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    if (const FileStream file{_wfopen(log.c_str(), L"ab")}) {
        const char* note = std::getenv("OSTREL_STANDIN_NOTE");
        std::fprintf(file.get(), "cmd=%s|cwd=%s|flags=%lu|show=%u|time=%llu|parent=%lu|elevated=%d|note=%s\r\n",
                     Utf8FromWide(GetCommandLineW()).c_str(), Utf8FromWide(folder).c_str(),
                     static_cast<unsigned long>(startup.dwFlags), static_cast<unsigned>(startup.wShowWindow), moment,
                     static_cast<unsigned long>(ParentProcessId()), RunsElevated() ? 1 : 0, note ? note : "");
    }
    if (const char* stay = std::getenv("OSTREL_STANDIN_STAY_MS")) Sleep(static_cast<DWORD>(std::atoi(stay)));
    return 0;
}
