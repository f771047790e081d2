// Joins two path parts. First byte: where the rest of the input, as a text of the program, is
// split into the first and the second part (moved back to the start of a character).
#include "FuzzSupport.h"

#include "core/PathRules.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest = ProgramText(data + 1, size - 1);
    std::size_t split = std::min<std::size_t>(data[0], rest.size());
    while (split > 0 && split < rest.size() && (static_cast<unsigned char>(rest[split]) & 0xC0) == 0x80) --split;
    const std::string first = rest.substr(0, split);
    const std::string second = rest.substr(split);

    const std::string joined = CombinePath(first, second);
    FUZZ_CHECK(StartsWith(joined, first));
    FUZZ_CHECK(EndsWith(joined, second));
    FUZZ_CHECK(joined.size() == rest.size() || joined.size() == rest.size() + 1);
    if (joined.size() == rest.size() + 1) FUZZ_CHECK(joined[first.size()] == '\\');

    // A separator goes in exactly when both parts are there and the last character of the first
    // is not "\"; a longer character joins as a letter does.
    const bool needsSeparator = !first.empty() && !second.empty() && first.back() != '\\';
    FUZZ_CHECK(joined.size() == rest.size() + (needsSeparator ? 1 : 0));
    FUZZ_CHECK(Masked(joined) == CombinePath(Masked(first), Masked(second)));
    return 0;
}
