// Splits a command line taken from the input. First byte: the index of the argument (modulo 16);
// the rest, as a text of the program, is the command line.
#include "FuzzSupport.h"

#include "core/CommandLine.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c >= 1 && c <= 32; }

// The line as far as a byte 0, which ends it.
std::string UpToNul(const std::string& line) { return line.substr(0, line.find('\0')); }

// The text with its quotes dropped, written again: halves of a character that a quote kept apart
// join.
std::string WithoutQuotes(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != '"') result += c;
    }
    return Utf8FromWide(WideFromUtf8(result));
}

// Tokens of a line without quotes, split at every run of separators.
std::vector<std::string> PlainTokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (!IsSeparator(c)) {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int index = data[0] % 16;
    const std::string line = ProgramText(data + 1, size - 1);
    const std::string visible = UpToNul(line);

    const std::string argument = CommandLineArgument(line, index);
    FUZZ_CHECK(CommandLineArgument(line, index) == argument);
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    FUZZ_CHECK(argument.find('\0') == std::string::npos);
    FUZZ_CHECK(argument.size() <= visible.size());
    // An argument is a stretch of the line with its quotes dropped, made of whole characters.
    FUZZ_CHECK(WithoutQuotes(visible).find(argument) != std::string::npos);
    FUZZ_CHECK(Utf8FromWide(WideFromUtf8(argument)) == argument);
    // Only the last token can be empty (a lone quote at the end of the line).
    if (argument.empty()) FUZZ_CHECK(CommandLineArgument(line, index + 1).empty());

    bool hasSeparator = false;
    for (char c : visible) hasSeparator = hasSeparator || IsSeparator(c);
    if (!hasSeparator) FUZZ_CHECK(argument == (index == 0 ? WithoutQuotes(visible) : std::string()));

    // A character beyond ASCII splits as a letter does (a fullwidth quote or space among them).
    const std::string masked = Masked(line);
    FUZZ_CHECK(CommandLineArgument(masked, index) == Masked(argument));
    // Without quotes, argument n is the n-th run of non-separators.
    if (visible.find('"') == std::string::npos) {
        const std::vector<std::string> tokens = PlainTokens(UpToNul(masked));
        const std::size_t at = static_cast<std::size_t>(index);
        FUZZ_CHECK(Masked(argument) == (at < tokens.size() ? tokens[at] : std::string()));
    }
    return 0;
}
