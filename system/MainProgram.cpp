#include "MainProgram.h"

#include "base/Handles.h"
#include "base/Utf.h"

#include <windows.h>

unsigned long StartMainProgram(const std::string& path) {
    // The application name keeps the search path out; the quotes keep spaces from splitting it.
    const std::wstring program = WideFromUtf8(path);
    std::wstring commandLine = L"\"" + program + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return GetLastError();
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    return 0;
}
