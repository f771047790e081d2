// The code page without the system, for the native build of the updater's logic (its unit
// tables, the model runs and the fuzz targets): code page 1252's Latin-1 letters, "?" for every
// other character beyond ASCII, and letter case folded as the file system folds ASCII letters,
// the only letters the native tests and fuzz targets put into names.
#include "CodePage.h"

#include "base/Utf.h"

unsigned AnsiCodePage() { return 1252; }

std::string InCodePage(const std::string& text, unsigned codePage) {
    std::string result;
    for (const wchar_t c : WideFromUtf8(text)) {
        const bool latin1 = codePage == 1252 && c >= 0xA0 && c <= 0xFF;
        result += c < 0x80 || latin1 ? static_cast<char>(c) : '?';
    }
    return result;
}

std::string FoldedName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}
