#pragma once

#include <windows.h>

#include <string>

// What an elevated run checks before it writes, locks, deletes or changes a file by a name that
// others may write: that the handle it opened with OwnEntryFlag reached the name's own plain
// file, and no file that the name only leads to (a link, a junction) or that has other names too
// (a hard link made elsewhere).

// Opens a link or other reparse point as itself, never as what it points to.
inline constexpr DWORD OwnEntryFlag = FILE_FLAG_OPEN_REPARSE_POINT;

// Neither a folder nor a reparse point, and no other name leads to it.
bool HasThisNameOnly(HANDLE file);
// The entry at path itself, where the system gives a handle's path: Wine follows a Unix link
// even when asked for the link itself, and then names its target.
bool IsTheEntryAt(HANDLE file, const std::wstring& path);
