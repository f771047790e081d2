// A stand-in for the family's main program: it records how it was started in "started.log"
// beside itself (command line, current folder, start-up show state, the moment it started),
// then stays for OSTREL_STANDIN_STAY_MS milliseconds when that is set, and ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long moment = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;

    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string log(path, length);
    log.resize(log.find_last_of('\\') + 1);
    log += "started.log";

    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);

    if (std::FILE* file = std::fopen(log.c_str(), "ab")) {
        std::fprintf(file, "cmd=%s|cwd=%s|flags=%lu|show=%u|time=%llu\r\n", GetCommandLineA(), folder,
                     static_cast<unsigned long>(startup.dwFlags), static_cast<unsigned>(startup.wShowWindow), moment);
        std::fclose(file);
    }
    if (const char* stay = std::getenv("OSTREL_STANDIN_STAY_MS")) Sleep(static_cast<DWORD>(std::atoi(stay)));
    return 0;
}
