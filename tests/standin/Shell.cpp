// A stand-in for the desktop user's shell (Explorer): it makes its window the desktop's shell
// window, says so with the file named by its first argument (holding its process id), and stays
// until the file named by its second argument appears, or a minute has passed.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

// The system's own shell makes its window the shell window this way; the headers leave it out.
extern "C" __declspec(dllimport) BOOL WINAPI SetShellWindow(HWND window);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) return 2;
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!window || !SetShellWindow(window)) return 1;
    if (FILE* ready = _wfopen(arguments[1], L"wb")) {
        std::fprintf(ready, "%lu", GetCurrentProcessId());
        std::fclose(ready);
    }
    for (int waited = 0; waited < 60000 && GetFileAttributesW(arguments[2]) == INVALID_FILE_ATTRIBUTES; waited += 10)
        Sleep(10);
    DestroyWindow(window);
    LocalFree(arguments);
    return 0;
}
