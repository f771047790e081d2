#pragma once

// What every fuzz target shares: the check that stops the run, the input as the program holds
// its texts (well-formed UTF-8), and a view of a text in which every character beyond ASCII is
// one ordinary letter.

#include "base/Utf.h"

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

// The bytes as a text of the program: the system's UTF-16 converted, so a byte that begins no
// well-formed sequence stands for U+FFFD. Checks that the conversion gives back every text.
inline std::string ProgramText(const std::uint8_t* data, std::size_t size) {
    const std::wstring wide = WideFromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text = Utf8FromWide(wide);
    FUZZ_CHECK(WideFromUtf8(text) == wide);
    return text;
}

// The text with each character beyond ASCII (each UTF-16 unit of it) replaced by "A": a rule
// that takes such characters whole, as letters, gives a result of the same shape on both.
inline std::string Masked(const std::string& text) {
    std::string masked;
    for (const wchar_t c : WideFromUtf8(text)) masked += c < 0x80 ? static_cast<char>(c) : 'A';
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
