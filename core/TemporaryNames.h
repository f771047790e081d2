#pragma once

#include <string>

// Where a step writes its new file until it is whole, beside the installed name: two names of a
// fixed length derived from the file's name, so that they fit wherever the file's name fits, and
// so that the next run finds what a run cut short left there. The second serves where something
// that cannot be removed holds the first. Neither is a template (it does not end in ".fr3"), a
// named file or a backup ("_" + a name).
inline constexpr int TemporaryNameCount = 2;

// The temporary name which (0 or 1) of the file whose name, letter case folded, is key:
// "~1A2B3C4D-1.updating".
std::string TemporaryName(const std::string& key, int which);

// Whether name has the form of a temporary name, of whichever file.
bool IsTemporaryName(const std::string& name);
