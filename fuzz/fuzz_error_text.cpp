// Trims a system message and a line of text; the whole input is the text.
#include "FuzzSupport.h"

#include "core/ErrorText.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool AllOf(const std::string& text, std::size_t from, bool (*test)(char)) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!test(text[i])) return false;
    }
    return true;
}

bool IsTrimmedFromMessage(char c) { return IsBlank(c) || c == '.'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The input buffer itself, so that a read past either end of it is caught.
    const std::string message = TrimErrorText(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(StartsWith(text, message));
    FUZZ_CHECK(message.empty() || !IsTrimmedFromMessage(message.back()));
    FUZZ_CHECK(AllOf(text, message.size(), IsTrimmedFromMessage));

    const std::string trimmed = Trim(text);
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    FUZZ_CHECK(text.compare(begin, trimmed.size(), trimmed) == 0);
    FUZZ_CHECK(AllOf(text, begin + trimmed.size(), IsBlank));
    FUZZ_CHECK(trimmed.empty() || (!IsBlank(trimmed.front()) && !IsBlank(trimmed.back())));
    return 0;
}
