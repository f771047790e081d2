#include "classlib/Application.h"
#include "classlib/Exception.h"
#include "core/PathRules.h"
#include "core/RunFolders.h"
#include "form/uMain.h"
#include "system/InstallationClaim.h"
#include "system/OwnExecutable.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

namespace {

// The updater sits in a folder full of the family's DLLs; whatever it loads later comes from
// the system folder only. Older systems without the call keep their usual search.
void RestrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return;
    const auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (restrict) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

// Every exception ends in the exception box; should one ever escape, there is no console for the
// standard handler's message, and leaving it out keeps its name demangler (a sixth of the
// program's size) out of the executable.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearch();
    // Started again while a run is under way on this installation: nothing to do, nothing shown.
    InstallationClaim claim(FoldersARunWritesIn(DirectoryPart(OwnExecutablePath()) + "\\"));
    if (!claim.Held()) return 0;
    try {
        Application->Initialize();
        Application->SetTitle(UpdaterTitle);
        Application->CreateForm(fmUpdater);
        fmUpdater->HoldClaim(std::move(claim));
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    Application->Finish();
    return 0;
}
