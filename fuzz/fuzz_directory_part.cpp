// The directory part of a path. First byte: bit 0 picks the code page; the rest is the path.
#include "FuzzSupport.h"

#include "core/PathRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned codePage = CodePageOf(data[0]);
    const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string directory = DirectoryPart(path, codePage);
    FUZZ_CHECK(StartsWith(path, directory));

    // Where the last separator is, with the second bytes of double-byte characters masked.
    const std::string masked = MaskDoubleByte(path, codePage, false);
    const std::size_t last = masked.find_last_of("\\:");
    if (last == std::string::npos) {
        FUZZ_CHECK(directory.empty());
        return 0;
    }
    // A last ":" stays; a last "\" stays only as the first character or after another separator.
    const bool keep = masked[last] == ':' || last == 0 || masked[last - 1] == '\\' || masked[last - 1] == ':';
    FUZZ_CHECK(directory.size() == (keep ? last + 1 : last));
    return 0;
}
