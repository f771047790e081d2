#pragma once

// The files of the family replaced after the report templates, in this order. The one list of
// them: scripts/named-files reads it for the scripts.
struct NamedFile {
    const char* subfolder = "";  // of the installation, with its trailing "\"
    const char* name;
    bool mainProgram = false;  // started once the run is over
};

inline constexpr NamedFile NamedFiles[] = {
    {.subfolder = "doc\\", .name = "ostrel.chm"},
    {.subfolder = "doc\\", .name = "CommentsOstrel.chm"},
    {.name = "ostrellib.exe", .mainProgram = true},
    {.name = "Pandex.exe"},
    {.name = "VaultDesk.exe"},
    {.name = "borlndmm.dll"},
    {.name = "cc3260mt.dll"},
    {.name = "cc3270mt.dll"},
};

// The family's main program, which a run starts at its end; without one the build fails here.
inline constexpr const char* MainProgramName = [] {
    for (const NamedFile& file : NamedFiles) {
        if (file.mainProgram) return file.name;
    }
    throw "no named file is the main program";
}();
