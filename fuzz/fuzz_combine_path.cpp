// Joins two path parts. First byte: bit 0 picks the code page, the other bits where the rest of
// the input is split into the first and the second part.
#include "FuzzSupport.h"

#include "core/PathRules.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned codePage = CodePageOf(data[0]);
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0] >> 1, rest.size());
    const std::string first = rest.substr(0, split);
    const std::string second = rest.substr(split);

    const std::string joined = CombinePath(first, second, codePage);
    FUZZ_CHECK(StartsWith(joined, first));
    FUZZ_CHECK(EndsWith(joined, second));
    FUZZ_CHECK(joined.size() == rest.size() || joined.size() == rest.size() + 1);
    if (joined.size() == rest.size() + 1) FUZZ_CHECK(joined[first.size()] == '\\');

    // A separator goes in exactly when both parts are there and the last character of the first
    // is not "\" (the second byte of a double-byte character is never one).
    const std::string masked = MaskDoubleByte(first, codePage, false);
    const bool needsSeparator = !first.empty() && !second.empty() && masked.back() != '\\';
    FUZZ_CHECK(joined.size() == rest.size() + (needsSeparator ? 1 : 0));
    return 0;
}
