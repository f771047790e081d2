// bench_launch <showState|-> <currentDir|-> <program> [arguments...]: starts the program, waits
// for it to end and prints on one line the moment just before CreateProcessA and the moment the
// wait returned (GetSystemTimePreciseAsFileTime, 100 ns units, the clock the stand-in main program
// records), the exit code and the peak memory. A show state other than "-" goes to the program
// through STARTF_USESHOWWINDOW (7: minimised, not activated).
#include "base/Handles.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

unsigned long long Now() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

struct Peaks {
    SIZE_T workingSet = 0;
    SIZE_T pagefile = 0;
    void Sample(HANDLE process) {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return;
        if (counters.PeakWorkingSetSize > workingSet) workingSet = counters.PeakWorkingSetSize;
        if (counters.PeakPagefileUsage > pagefile) pagefile = counters.PeakPagefileUsage;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_launch <showState|-> <currentDir|-> <program> [arguments...]\n");
        return 2;
    }
    const std::string show = argv[1];
    const std::string folder = argv[2];
    std::string line = "\"" + std::string(argv[3]) + "\"";
    for (int i = 4; i < argc; ++i) line += std::string(" ") + argv[i];
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (show != "-") {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(std::atoi(show.c_str()));
    }
    PROCESS_INFORMATION started{};
    const unsigned long long start = Now();
    if (!CreateProcessA(argv[3], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder == "-" ? nullptr : folder.c_str(), &startup, &started)) {
        std::fprintf(stderr, "bench_launch: cannot start %s (%lu)\n", argv[3], GetLastError());
        return 1;
    }
    const KernelHandle process(started.hProcess);
    const KernelHandle thread(started.hThread);
    // The counters of a process that has ended may be gone: sample while it runs, keep the largest.
    Peaks peaks;
    while (WaitForSingleObject(process.get(), 5) == WAIT_TIMEOUT) peaks.Sample(process.get());
    const unsigned long long end = Now();
    peaks.Sample(process.get());
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);

    std::printf("start=%llu end=%llu exit=%lu peak_ws=%lu peak_pf=%lu\n", start, end,
                static_cast<unsigned long>(exitCode), static_cast<unsigned long>(peaks.workingSet),
                static_cast<unsigned long>(peaks.pagefile));
    return 0;
}
