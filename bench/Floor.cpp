// bench_floor <installDir\> <sourceDir\>: the least an updater of this design can take here. A
// windowed program, so that its start loads and attaches the window system's DLLs as the
// updater's does, that performs the updater's file operations and nothing else, each new file
// flushed before its backup goes, and then starts the main program as the updater does. Timed
// like the updater, with no delay to subtract.
#include "SameOpsRun.h"
#include "core/NamedFiles.h"
#include "system/MainProgram.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc != 3) return 2;
    // A windowed program's start: the calls make the linker keep both DLLs among the imports.
    if (!GetDesktopWindow() || !GetStockObject(WHITE_BRUSH)) return 1;
    const std::string appDir = __argv[1];
    RunSameOperations(appDir, __argv[2], true);
    StartMainProgram(appDir + MainProgramName);
    return 0;
}
