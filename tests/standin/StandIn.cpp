// A stand-in for the family's main program: it records how it was started in "started.log"
// beside itself (command line and current folder in UTF-8, start-up show state, the moment it
// started), then stays for OSTREL_STANDIN_STAY_MS milliseconds when that is set, and ends.
#include "base/FileStream.h"
#include "base/Utf.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
        std::fprintf(file.get(), "cmd=%s|cwd=%s|flags=%lu|show=%u|time=%llu\r\n",
                     Utf8FromWide(GetCommandLineW()).c_str(), Utf8FromWide(folder).c_str(),
                     static_cast<unsigned long>(startup.dwFlags), static_cast<unsigned>(startup.wShowWindow), moment);
    }
    if (const char* stay = std::getenv("OSTREL_STANDIN_STAY_MS")) Sleep(static_cast<DWORD>(std::atoi(stay)));
    return 0;
}
