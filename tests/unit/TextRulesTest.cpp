#include "core/CommandLine.h"
#include "core/ErrorText.h"
#include "core/PathRules.h"
#include "core/Trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr unsigned Western = 1252;
constexpr unsigned Japanese = 932;  // "\x95\x5C" is one character whose second byte is "\"

struct CombineCase {
    unsigned codePage;
    std::string first, second, expected;
};

TEST(CombinePath, JoinsWithExactlyOneSeparator) {
    const CombineCase cases[] = {
        {Western, "", "", ""},
        {Western, "C:\\a", "", "C:\\a"},
        {Western, "", "b.fr3", "b.fr3"},
        {Western, "C:\\a", "b", "C:\\a\\b"},
        {Western, "C:\\a\\", "b", "C:\\a\\b"},
        {Western, "C:\\a", "\\b", "C:\\a\\\\b"},  // the second part is never changed
        {Western, "C:\\a\\", "b\\", "C:\\a\\b\\"},
        {Western, "C:", "b", "C:\\b"},
        {Western, "C:\\\\", "b", "C:\\\\b"},
        {Western, "D:\\upd", "Reports", "D:\\upd\\Reports"},
        {Western, "C:\\\x95\x5C", "b",
         "C:\\\x95\x5C"
         "b"},
        {Japanese, "C:\\\x95\x5C", "b", "C:\\\x95\x5C\\b"},
        {Japanese, "C:\\\x95\x5C\\", "b", "C:\\\x95\x5C\\b"},
        {Japanese, "C:\\\x95", "b", "C:\\\x95\\b"},  // a lead byte at the end stands alone
    };
    for (const CombineCase& c : cases) {
        EXPECT_EQ(CombinePath(c.first, c.second, c.codePage), c.expected)
            << "cp " << c.codePage << " \"" << c.first << "\" + \"" << c.second << "\"";
    }
}

struct DirectoryCase {
    unsigned codePage;
    std::string path, expected;
};

TEST(DirectoryPart, KeepsTheSeparatorOnlyWhereItIsTheRoot) {
    const DirectoryCase cases[] = {
        {Western, "C:\\App\\upd.exe", "C:\\App"},
        {Western, "C:\\upd.exe", "C:\\"},
        {Western, "C:upd.exe", "C:"},
        {Western, "upd.exe", ""},
        {Western, "", ""},
        {Western, "\\upd.exe", "\\"},
        {Western, "\\\\upd.exe", "\\\\"},
        {Western, "\\\\server\\share\\upd.exe", "\\\\server\\share"},
        {Western, "C:\\a\\\\upd.exe", "C:\\a\\\\"},
        {Western, "C:\\App\\", "C:\\App"},
        {Western, "C:\\\x95\x5Cupd.exe", "C:\\\x95"},
        {Japanese, "C:\\\x95\x5Cupd.exe", "C:\\"},
        {Western, "C:\\\x95\x5C\\upd.exe", "C:\\\x95\x5C\\"},
        {Japanese, "C:\\\x95\x5C\\upd.exe", "C:\\\x95\x5C"},
        {Japanese, "\x95:upd.exe", ""},  // the ":" is the second half of a character
    };
    for (const DirectoryCase& c : cases) {
        EXPECT_EQ(DirectoryPart(c.path, c.codePage), c.expected) << "cp " << c.codePage << " \"" << c.path << "\"";
    }
}

struct ArgumentCase {
    unsigned codePage;
    std::string commandLine;
    int index;
    std::string expected;
};

TEST(CommandLineArgument, SplitsAtSeparatorsAndQuotesOnly) {
    const ArgumentCase cases[] = {
        {Western, "OstrelUpdater.exe D:\\upd\\", 1, "D:\\upd\\"},
        {Western, "\"C:\\Program Files\\u.exe\" \"D:\\new ver\\\"", 1, "D:\\new ver\\"},
        {Western, "\"C:\\Program Files\\u.exe\" x", 0, "C:\\Program Files\\u.exe"},
        {Western, "u.exe \"\" D:\\upd\\", 1, "D:\\upd\\"},
        {Western, "u.exe \"\"\"\" D:\\upd\\", 1, "D:\\upd\\"},
        {Western, "u.exe \"\"D:\\upd\\", 1, "D:\\upd\\"},
        {Western, "u.exe a\"b c\"d e", 1, "ab cd"},
        {Western, "u.exe \"a\"\"b\"", 1, "ab"},
        {Western, "u.exe \"unterminated arg", 1, "unterminated arg"},
        {Western, "u.exe \"x\\\"y z", 1, "x\\y"},  // a backslash never escapes a quote
        {Western,
         "u.exe\t\x01\x1F"
         "a\x20"
         "b",
         1, "a"},
        {Western, "u.exe a b", 2, "b"},
        {Western, "u.exe a b", 3, ""},
        {Western, "u.exe", 1, ""},
        {Western, "u.exe   ", 1, ""},
        {Western, "u.exe \"\"", 1, ""},
        {Western, "", 0, ""},
        {Western, std::string("u.exe a\0b", 9), 1, "a"},  // a zero byte ends the line
        {Western, "u.exe %TEMP%\\x", 1, "%TEMP%\\x"},
        {Western, "u.exe \x81 x", 1, "\x81"},
        {Japanese, "u.exe \x81 x", 1, "\x81 x"},  // taken whole: its second byte is no separator
        {Japanese, "u.exe \"C:\\\x95\x5C\" y", 1, "C:\\\x95\x5C"},
        {Japanese, "u.exe \x81\"x\"", 1, "\x81x"},  // a quote is never taken into an argument
        {Japanese, "u.exe \x81", 1, "\x81"},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(CommandLineArgument(c.commandLine, c.index, c.codePage), c.expected)
            << "cp " << c.codePage << " [" << c.commandLine << "] #" << c.index;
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

TEST(Trim, RemovesBlanksAtBothEnds) {
    EXPECT_EQ(Trim(" \t C:\\App\\ostrellib.exe \r\n"), "C:\\App\\ostrellib.exe");
    EXPECT_EQ(Trim("C:\\App\\ostrellib.exe "), "C:\\App\\ostrellib.exe");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("a b"), "a b");
}

}  // namespace
