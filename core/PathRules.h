#pragma once

#include <string>

// Joins two path parts with exactly one "\" between them, unless either is empty or first
// already ends in "\" (the second byte of a double-byte character never counts as one).
std::string CombinePath(const std::string& first, const std::string& second, unsigned codePage);

// The path up to its last "\" or ":". A last ":" stays; a last "\" is dropped unless it is the
// first character or follows ":" or another "\", so "C:\upd.exe" gives "C:\" and "C:\App\u.exe"
// gives "C:\App". No separator at all gives "".
std::string DirectoryPart(const std::string& path, unsigned codePage);
