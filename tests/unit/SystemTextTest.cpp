#include "base/ErrorText.h"
#include "base/SystemMessage.h"
#include "base/Utf.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::string RawSystemText(DWORD code) {
    wchar_t buffer[1024];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer / sizeof buffer[0], nullptr);
    return Utf8FromWide(std::wstring_view(buffer, length));
}

TEST(SystemErrorText, IsTheSystemsTextTrimmed) {
    for (DWORD code : {2ul, 3ul, 5ul, 32ul, 112ul, 183ul}) {
        const std::string raw = RawSystemText(code);
        ASSERT_FALSE(raw.empty()) << code;
        EXPECT_EQ(SystemMessage(code), raw) << code;
        const std::string text = ErrorTextOf(code);
        EXPECT_EQ(text, TrimErrorText(raw.data(), raw.size())) << code;
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text.back(), '.');
    }
}

// One fallback for every message: the log's line never holds empty parentheses.
TEST(SystemErrorText, IsTheCodeWhereTheSystemHasNoText) {
    ASSERT_TRUE(RawSystemText(0x2000ABCD).empty());
    EXPECT_EQ(SystemMessage(0x2000ABCD), "");
    EXPECT_EQ(ErrorTextOf(0x2000ABCD), "Error 536914893");
}

TEST(AnsiCodePage, IsTheSystems) { EXPECT_EQ(AnsiCodePage(), GetACP()); }

// The log's bytes of a UTF-8 text in each code page: what the code page holds as it stands,
// everything else "?" and never a look-alike that names another file ("A" for "Ａ", "\" for
// "＼", "e" for "é" in 1251).
TEST(InCodePage, GivesTheCodePagesBytesAndAQuestionMarkForWhatItLacks) {
    struct Case {
        std::string text;
        unsigned codePage;
        std::string bytes;
    };
    const Case cases[] = {
        {"", 1252, ""},
        {"C:\\inst-A\\x.fr3 %s \"q\"", 1252, "C:\\inst-A\\x.fr3 %s \"q\""},
        {"caf\u00E9 \u00C6\u00F8\u00FC", 1252, "caf\xE9 \xC6\xF8\xFC"},
        {"C:\\inst-\uFF21", 1252, "C:\\inst-?"},
        {"\u03B1.fr3 \u03B2.fr3 \u03A9", 1252, "?.fr3 ?.fr3 ?"},
        {"..\uFF3Cx.fr3 src\uFF02new \uFF1A", 1252, "..?x.fr3 src?new ?"},
        {"\u62A5\u544A.fr3", 1252, "??.fr3"},
        {"\u041E\u0442\u0447\u0451\u0442.fr3", 1252, "?????.fr3"},
        {"\u041E\u0442\u0447\u0451\u0442.fr3", 1251, "\xCE\xF2\xF7\xB8\xF2.fr3"},
        {"caf\u00E9 Andr\u00E9 \u00FC", 1251, "caf? Andr? ?"},
        {"C:\\inst-\uFF21", 1251, "C:\\inst-?"},
        {"\u8868\\x", 932, "\x95\x5C\\x"},
        {"C:\\inst-\uFF21", 932, "C:\\inst-\x82\x60"},  // 932 holds the fullwidth letter itself
        {"caf\u00E9", 932, "caf?"},
        {"\u62A5\u544A", 932, "?\x8D\x90"},               // 告 is in 932, 报 is not
        {std::string("\xED\xA0\x80") + "x", 1252, "?x"},  // a lone surrogate
        {"\u00E9\u03B1", CP_UTF8, "\xC3\xA9\xCE\xB1"},
    };
    for (const Case& c : cases) EXPECT_EQ(InCodePage(c.text, c.codePage), c.bytes) << c.text << " in " << c.codePage;
}

// Names are compared as the file system does, on their real characters.
TEST(FoldedName, IgnoresLetterCaseOfEveryAlphabet) {
    const std::pair<std::string, std::string> same[] = {
        {"C:\\Ostrel\\a.fr3", "c:\\OSTREL\\A.FR3"},
        {"caf\u00E9", "CAF\u00C9"},
        {"\u03B1\u03B2", "\u0391\u0392"},
        {"\u043E\u0442\u0447\u0451\u0442", "\u041E\u0422\u0427\u0401\u0422"},
        {"inst-\uFF41", "inst-\uFF21"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(FoldedName(a), FoldedName(b)) << a << " / " << b;
    const std::pair<std::string, std::string> different[] = {
        {"a.fr3", "\u03B1.fr3"}, {"inst-A", "inst-\uFF21"}, {"cafe", "caf\u00E9"}, {"..\\x", "..\uFF3Cx"}};
    for (const auto& [a, b] : different) EXPECT_NE(FoldedName(a), FoldedName(b)) << a << " / " << b;
}

}  // namespace
