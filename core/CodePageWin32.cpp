/*
 * Answers the program's code-page questions by asking Windows.
 */
#include "CodePage.h"

#include <windows.h>

bool IsLeadByte(unsigned codePage, unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != FALSE; }

unsigned AnsiCodePage() { return GetACP(); }

std::string FoldedName(const std::string& name) {
    std::string folded = name;
    // Upper case is written in place, so the length in bytes stays the same.
    if (!folded.empty()) CharUpperBuffA(&folded[0], static_cast<DWORD>(folded.size()));
    return folded;
}
