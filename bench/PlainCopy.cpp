// bench_plaincopy <installDir\> <sourceDir\>: copies every report template and named file of the
// source over its installed copy, and does nothing else. Both folders end in "\".
#include "base/Handles.h"
#include "core/NamedFiles.h"

#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string appDir = argv[1];
    const std::string sourceDir = argv[2];

    int failed = 0;
    WIN32_FIND_DATAA entry;
    const FindHandle find(FindFirstFileA((sourceDir + "Reports\\*.fr3").c_str(), &entry));
    if (find) {
        do {
            const std::string name = std::string("Reports\\") + entry.cFileName;
            if (!CopyFileA((sourceDir + name).c_str(), (appDir + name).c_str(), FALSE)) ++failed;
        } while (FindNextFileA(find.get(), &entry));
    }
    for (const NamedFile& file : NamedFiles) {
        const std::string name = std::string(file.subfolder) + file.name;
        if (!CopyFileA((sourceDir + name).c_str(), (appDir + name).c_str(), FALSE)) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
