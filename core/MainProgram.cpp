#include "MainProgram.h"

#include "base/Handles.h"

#include <windows.h>

#include <vector>

void StartMainProgram(const std::string& path) {
    // The application name keeps the search path out; the quotes keep spaces from splitting it.
    std::string quoted = "\"" + path + "\"";
    std::vector<char> commandLine(quoted.begin(), quoted.end());
    commandLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
        KernelHandle process(started.hProcess);
        KernelHandle thread(started.hThread);
    }
}
