#pragma once

#include <string>

// Whether byte is the first half of a double-byte character in the ANSI code page codePage.
// The program asks Windows; the native build of the text rules brings its own table.
bool IsLeadByte(unsigned codePage, unsigned char byte);

// The system's ANSI code page, the one every 8-bit text of the program is written in.
unsigned AnsiCodePage();

// text (in the ANSI code page codePage) as the file system compares names: letter case ignored.
std::wstring FoldedName(const std::string& text, unsigned codePage);
