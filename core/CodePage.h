#pragma once

#include <string>

// Whether byte is the first half of a double-byte character in the ANSI code page codePage.
// The program asks Windows; the native build of the text rules brings its own table.
bool IsLeadByte(unsigned codePage, unsigned char byte);

// The system's ANSI code page, the one every 8-bit text of the program is written in.
unsigned AnsiCodePage();

// A name in the system's ANSI code page as the file system compares names: letter case ignored.
std::string FoldedName(const std::string& name);
