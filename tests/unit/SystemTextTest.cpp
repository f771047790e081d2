#include "core/CodePage.h"
#include "core/ErrorText.h"
#include "core/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::string RawSystemText(DWORD code) {
    char buffer[1024];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

TEST(SystemErrorText, IsTheSystemsTextTrimmed) {
    Win32FileSystem files;
    for (DWORD code : {2ul, 3ul, 5ul, 32ul, 112ul, 183ul}) {
        const std::string raw = RawSystemText(code);
        ASSERT_FALSE(raw.empty()) << code;
        const std::string text = files.ErrorText(code);
        EXPECT_EQ(text, TrimErrorText(raw.data(), raw.size())) << code;
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text.back(), '.');
    }
}

TEST(SystemErrorText, IsEmptyForACodeWithoutText) {
    ASSERT_TRUE(RawSystemText(0x2000ABCD).empty());
    EXPECT_EQ(Win32FileSystem().ErrorText(0x2000ABCD), "");
}

TEST(AnsiCodePage, IsTheSystems) { EXPECT_EQ(AnsiCodePage(), GetACP()); }

}  // namespace
