#pragma once

#include <string>

// The path rules on UTF-8 texts, where a byte that reads as "\" or ":" is always that character
// (no byte of a longer character is below 0x80).

// Joins two path parts with exactly one "\" between them, unless either is empty or first
// already ends in "\".
std::string CombinePath(const std::string& first, const std::string& second);

// The path up to its last "\" or ":". A last ":" stays; a last "\" is dropped unless it is the
// first character or follows ":" or another "\", so "C:\upd.exe" gives "C:\" and "C:\App\u.exe"
// gives "C:\App". No separator at all gives "".
std::string DirectoryPart(const std::string& path);
