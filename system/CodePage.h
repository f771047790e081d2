#pragma once

#include <string>

// The system's ANSI code page, the one the log is written in.
unsigned AnsiCodePage();

// The UTF-8 text in codePage, as the log holds it: a character that the code page lacks becomes
// "?", never a look-alike ("Ａ" for "A"), which would name another real file.
std::string InCodePage(const std::string& text, unsigned codePage);

// A UTF-8 name as the file system compares names: letter case ignored.
std::string FoldedName(const std::string& name);
