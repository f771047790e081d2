/*
 * Converts UTF-8 text to an ANSI code page and folds names for comparison. Both take a short way
 * for pure ASCII and otherwise go through UTF-16, which the system calls work on.
 */
#include "CodePage.h"

#include "base/Utf.h"

#include <windows.h>

#include <algorithm>

namespace {
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

unsigned AnsiCodePage() { return GetACP(); }

// Every ANSI code page holds ASCII as it is.
std::string InCodePage(const std::string& text, unsigned codePage) {
    // Empty text leaves here too; WideCharToMultiByte fails on a length of 0.
    if (IsAscii(text)) return text;
    const std::wstring wide = WideFromUtf8(text);
    // UTF-8 has every character, and takes neither the flag nor a default character.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* const unknown = utf8 ? nullptr : "?";
    const int length = static_cast<int>(wide.size());
    // The first call only measures, the second fills. With an explicit length no terminating zero
    // is counted.
    std::string result(WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, unknown, nullptr), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), length, result.data(), static_cast<int>(result.size()), unknown,
                        nullptr);
    return result;
}

std::string FoldedName(const std::string& name) {
    if (IsAscii(name)) {
        std::string folded = name;
        for (char& c : folded) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return folded;
    }
    std::wstring wide = WideFromUtf8(name);
    // Uppercases in place, unit by unit, so the length stays the same; "é.fr3" becomes "É.FR3".
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
}
