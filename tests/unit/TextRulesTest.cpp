#include "base/ErrorText.h"
#include "core/CommandLine.h"
#include "core/PathRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every text is UTF-8. "表" is one character whose second byte in code page 932 is "\": as a
// byte of a longer UTF-8 character, no byte is below 0x80, so it never reads as a separator.

struct CombineCase {
    std::string first, second, expected;
};

TEST(CombinePath, JoinsWithExactlyOneSeparator) {
    const CombineCase cases[] = {
        {"", "", ""},
        {"C:\\a", "", "C:\\a"},
        {"", "b.fr3", "b.fr3"},
        {"C:\\a", "b", "C:\\a\\b"},
        {"C:\\a\\", "b", "C:\\a\\b"},
        {"C:\\a", "\\b", "C:\\a\\\\b"},  // the second part is never changed
        {"C:\\a\\", "b\\", "C:\\a\\b\\"},
        {"C:", "b", "C:\\b"},
        {"C:\\\\", "b", "C:\\\\b"},
        {"D:\\upd", "Reports", "D:\\upd\\Reports"},
        {"C:\\表", "b", "C:\\表\\b"},
        {"C:\\表\\", "b", "C:\\表\\b"},
        {"C:\\inst-Ａ", "Отчёт.fr3", "C:\\inst-Ａ\\Отчёт.fr3"},
        {"C:\\x", "..＼x.fr3", "C:\\x\\..＼x.fr3"},  // a fullwidth "＼" is a letter of the name
    };
    for (const CombineCase& c : cases) {
        EXPECT_EQ(CombinePath(c.first, c.second), c.expected) << "\"" << c.first << "\" + \"" << c.second << "\"";
    }
}

struct DirectoryCase {
    std::string path, expected;
};

TEST(DirectoryPart, KeepsTheSeparatorOnlyWhereItIsTheRoot) {
    const DirectoryCase cases[] = {
        {"C:\\App\\upd.exe", "C:\\App"},
        {"C:\\upd.exe", "C:\\"},
        {"C:upd.exe", "C:"},
        {"upd.exe", ""},
        {"", ""},
        {"\\upd.exe", "\\"},
        {"\\\\upd.exe", "\\\\"},
        {"\\\\server\\share\\upd.exe", "\\\\server\\share"},
        {"C:\\a\\\\upd.exe", "C:\\a\\\\"},
        {"C:\\App\\", "C:\\App"},
        {"C:\\表upd.exe", "C:\\"},
        {"C:\\表\\upd.exe", "C:\\表"},
        {"表：upd.exe", ""},  // a fullwidth colon is no separator
        {"C:\\inst-Ａ＼upd.exe", "C:\\"},
        {"C:\\Users\\报告\\Ostrel\\upd.exe", "C:\\Users\\报告\\Ostrel"},
    };
    for (const DirectoryCase& c : cases) EXPECT_EQ(DirectoryPart(c.path), c.expected) << "\"" << c.path << "\"";
}

struct ArgumentCase {
    std::string commandLine;
    int index;
    std::string expected;
};

TEST(CommandLineArgument, SplitsAtSeparatorsAndQuotesOnly) {
    const ArgumentCase cases[] = {
        {"OstrelUpdater.exe D:\\upd\\", 1, "D:\\upd\\"},
        {"\"C:\\Program Files\\u.exe\" \"D:\\new ver\\\"", 1, "D:\\new ver\\"},
        {"\"C:\\Program Files\\u.exe\" x", 0, "C:\\Program Files\\u.exe"},
        {"u.exe \"\" D:\\upd\\", 1, "D:\\upd\\"},
        {"u.exe \"\"\"\" D:\\upd\\", 1, "D:\\upd\\"},
        {"u.exe \"\"D:\\upd\\", 1, "D:\\upd\\"},
        {"u.exe a\"b c\"d e", 1, "ab cd"},
        {"u.exe \"a\"\"b\"", 1, "ab"},
        {"u.exe \"unterminated arg", 1, "unterminated arg"},
        {"u.exe \"x\\\"y z", 1, "x\\y"},  // a backslash never escapes a quote
        {"u.exe\t\x01\x1F"
         "a\x20"
         "b",
         1, "a"},
        {"u.exe a b", 2, "b"},
        {"u.exe a b", 3, ""},
        {"u.exe", 1, ""},
        {"u.exe   ", 1, ""},
        {"u.exe \"\"", 1, ""},
        {"", 0, ""},
        {std::string("u.exe a\0b", 9), 1, "a"},  // a zero byte ends the line
        {"u.exe %TEMP%\\x", 1, "%TEMP%\\x"},
        {"u.exe caf\u00E9 x", 1, "caf\u00E9"},
        {"u.exe \"C:\\表\" y", 1, "C:\\表"},
        {"u.exe 表\"x\"", 1, "表x"},
        {"u.exe D:\\src＂new\\ x", 1, "D:\\src＂new\\"},  // a fullwidth quote is a letter
        {"u.exe \"D:\\新しい 版\\\" x", 1, "D:\\新しい 版\\"},
        {"u.exe \u3000x", 1, "\u3000x"},  // so is an ideographic space
        // The halves of U+1B7ED, each alone on either side of a quote, joined into the character.
        {"u.exe \xED\xA0\xAD\"\xED\xBF\xAD\"", 1, "\U0001B7ED"},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(CommandLineArgument(c.commandLine, c.index), c.expected) << "[" << c.commandLine << "] #" << c.index;
    }
}

TEST(ErrorText, DropsTrailingBlanksAndPeriodsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"File not found.\r\n", "File not found"},
        {"The system cannot find the file specified.\r\n", "The system cannot find the file specified"},
        {"", ""},
        {".\r\n. ..", ""},
        {"v1.2 is. not. trimmed here\t\x01", "v1.2 is. not. trimmed here"},
        {std::string("a\0", 2), "a"},
        {"  leading kept", "  leading kept"},
    };
    for (const auto& [raw, expected] : cases) EXPECT_EQ(TrimErrorText(raw.data(), raw.size()), expected) << raw;
}

// Windows' and Wine's messages as they stand in the system, with the subject "C:\A\x.exe".
TEST(ErrorText, FillsEveryInsertWithTheSubjectAndLeavesNoEscape) {
    const std::pair<std::string, std::string> cases[] = {
        {"Bad EXE format for %1", "Bad EXE format for C:\\A\\x.exe"},
        {"The %1 application cannot be run in Win32 mode", "The C:\\A\\x.exe application cannot be run in Win32 mode"},
        {"Insert %2 (Volume Serial Number: %3) into drive %1",
         "Insert C:\\A\\x.exe (Volume Serial Number: C:\\A\\x.exe) into drive C:\\A\\x.exe"},
        {"%1!s! and %12!d!: done", "C:\\A\\x.exe and C:\\A\\x.exe: done"},
        {"unclosed %1!s", "unclosed C:\\A\\x.exe"},
        {"100%% sure%. %!%nnext", "100% sure. ! next"},
        {"ends here%0 not this", "ends here"},
        {"kept: %q %", "kept: %q %"},
        {"no inserts", "no inserts"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(FillInserts(text, "C:\\A\\x.exe"), expected) << text;
}

}  // namespace
