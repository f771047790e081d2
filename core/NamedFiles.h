#pragma once

// The files of the family replaced after the report templates, in this order.
struct NamedFile {
    const char* subfolder;
    const char* name;
};

inline constexpr NamedFile NamedFiles[] = {
    {"doc\\", "ostrel.chm"}, {"doc\\", "CommentsOstrel.chm"},
    {"", "ostrellib.exe"},   {"", "Pandex.exe"},
    {"", "VaultDesk.exe"},   {"", "borlndmm.dll"},
    {"", "cc3260mt.dll"},    {"", "cc3270mt.dll"},
};

inline constexpr const char* MainProgramName = "ostrellib.exe";
