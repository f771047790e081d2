#pragma once

// The files of the family replaced after the report templates, in this order. Their one list is
// core/NamedFiles.txt: CMake writes the table from it into the build (NamedFilesTable.h).
struct NamedFile {
    const char* subfolder = "";  // of the installation, with its trailing "\"
    const char* name;
    bool mainProgram = false;  // started once the run is over
};

#include "core/NamedFilesTable.h"

// The family's main program, which a run starts at its end; without one the build fails here.
inline constexpr const char* MainProgramName = [] {
    for (const NamedFile& file : NamedFiles) {
        if (file.mainProgram) return file.name;
    }
    throw "no named file is the main program";
}();
