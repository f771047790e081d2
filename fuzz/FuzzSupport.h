#pragma once

// What every fuzz target shares: the check that stops the run, how the first input byte picks
// the code page, and a view of the text in which each double-byte character is replaced by two
// ordinary single-byte characters.

#include "core/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void FailCheck(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : FailCheck(__FILE__, __LINE__, #condition))

constexpr unsigned Western = 1252;
constexpr unsigned Japanese = 932;

// Bit 0 of the first byte picks the code page; the other seven bits are left for an index.
inline unsigned CodePageOf(std::uint8_t first) { return (first & 1) != 0 ? Japanese : Western; }

// The text with both bytes of every double-byte character replaced by "A" and "B", which are
// ordinary characters in any code page, so a rule applied to the result in code page 1252 must
// give a result of the same shape as the rule applied to text in codePage. A lead byte takes the
// next byte with it unless there is none; in a command line a quote or a byte 0 is never taken.
inline std::string MaskDoubleByte(const std::string& text, unsigned codePage, bool commandLine) {
    std::string masked = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLeadByte(codePage, static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) continue;
        if (commandLine && (text[i + 1] == '"' || text[i + 1] == '\0')) continue;
        masked[i] = 'A';
        masked[i + 1] = 'B';
        ++i;
    }
    return masked;
}

inline bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether every character of text from the index from on passes test.
inline bool AllOf(const std::string& text, std::size_t from, bool (*test)(char)) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!test(text[i])) return false;
    }
    return true;
}

inline bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
