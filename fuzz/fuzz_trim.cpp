// Trims a line of text; the whole input is the text.
#include "FuzzSupport.h"

#include "core/Trim.h"

namespace {

// Without the cast, bytes from 0x80 on would be negative where char is signed, and count as
// blanks.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string trimmed = Trim(text);
    std::size_t begin = 0;
    while (begin < text.size() && IsBlankByte(text[begin])) ++begin;
    // For an all-blank text begin equals the size, which compare accepts, and only an empty result
    // passes.
    FUZZ_CHECK(text.compare(begin, trimmed.size(), trimmed) == 0);
    FUZZ_CHECK(AllOf(text, begin + trimmed.size(), IsBlankByte));
    FUZZ_CHECK(trimmed.empty() || (!IsBlankByte(trimmed.front()) && !IsBlankByte(trimmed.back())));
    return 0;
}
