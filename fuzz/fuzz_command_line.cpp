// Splits a command line taken from the input. First byte: bit 0 picks the code page, the other
// bits (modulo 16) the index of the argument; the rest is the command line.
#include "FuzzSupport.h"

#include "core/CommandLine.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c >= 1 && c <= 32; }

// The line as far as a byte 0, which ends it.
std::string UpToNul(const std::string& line) { return line.substr(0, line.find('\0')); }

std::string WithoutQuotes(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != '"') result += c;
    }
    return result;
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
    const unsigned codePage = CodePageOf(data[0]);
    const int index = (data[0] >> 1) % 16;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string visible = UpToNul(line);

    const std::string argument = CommandLineArgument(line, index, codePage);
    FUZZ_CHECK(CommandLineArgument(line, index, codePage) == argument);
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    FUZZ_CHECK(argument.find('\0') == std::string::npos);
    FUZZ_CHECK(argument.size() <= visible.size());
    // An argument is a stretch of the line with its quotes dropped.
    FUZZ_CHECK(WithoutQuotes(visible).find(argument) != std::string::npos);
    // Only the last token can be empty (a lone quote at the end of the line).
    if (argument.empty()) FUZZ_CHECK(CommandLineArgument(line, index + 1, codePage).empty());

    bool hasSeparator = false;
    for (char c : visible) hasSeparator = hasSeparator || IsSeparator(c);
    if (!hasSeparator) FUZZ_CHECK(argument == (index == 0 ? WithoutQuotes(visible) : std::string()));

    // Double-byte characters split like ordinary characters; only their bytes differ.
    const std::string masked = MaskDoubleByte(line, codePage, true);
    const std::string maskedArgument = CommandLineArgument(masked, index, Western);
    if (codePage != Western) {
        FUZZ_CHECK(maskedArgument.size() == argument.size());
        for (std::size_t i = 0; i < argument.size() && i < maskedArgument.size(); ++i) {
            const bool lead = IsLeadByte(codePage, static_cast<unsigned char>(argument[i]));
            FUZZ_CHECK(argument[i] == maskedArgument[i] || maskedArgument[i] == 'B' ||
                       (maskedArgument[i] == 'A' && lead));
        }
    }
    // Without quotes, argument n is the n-th run of non-separators.
    if (visible.find('"') == std::string::npos) {
        const std::vector<std::string> tokens = PlainTokens(UpToNul(masked));
        const std::size_t at = static_cast<std::size_t>(index);
        FUZZ_CHECK(maskedArgument == (at < tokens.size() ? tokens[at] : std::string()));
    }
    return 0;
}
