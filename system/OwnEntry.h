#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <string>

// What an elevated run checks before it writes, locks, deletes or changes a file by a name that
// others may write: that the handle it opened with OwnEntryFlag reached the name's own plain
// file, and no file that the name only leads to (a link, a junction) or that has other names too
// (a hard link made elsewhere).

// Opens a link or other reparse point as itself, never as what it points to.
inline constexpr DWORD OwnEntryFlag = FILE_FLAG_OPEN_REPARSE_POINT;

// Shared as the system's own calls share a file.
inline constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder opened to be told apart from others or to have its path read; no handle where it
// cannot be opened.
KernelHandle OpenFolder(const std::wstring& folder);
// Neither a folder nor a reparse point, and no other name leads to it.
bool HasThisNameOnly(HANDLE file);
// The entry at path itself, where the system gives a handle's path: Wine follows a Unix link
// even when asked for the link itself, and then names its target.
bool IsTheEntryAt(HANDLE file, const std::wstring& path);
