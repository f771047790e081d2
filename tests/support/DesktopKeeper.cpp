// Holds the default desktop of the tests' Wine prefix for as long as the wineserver runs. Wine
// starts the desktop's own process for the first program that needs the desktop, and that process
// keeps the output of the program that caused it; started here, with no test's output, it stays
// for the whole test run instead of being started again by the next test that opens a window.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
