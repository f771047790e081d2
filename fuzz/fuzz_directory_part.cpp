// The directory part of a path; the whole input, as a text of the program, is the path.
#include "FuzzSupport.h"

#include "core/PathRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ProgramText(data, size);

    const std::string directory = DirectoryPart(path);
    FUZZ_CHECK(StartsWith(path, directory));
    // It ends at a character's end, and treats a longer character as a letter.
    FUZZ_CHECK(Utf8FromWide(WideFromUtf8(directory)) == directory);
    FUZZ_CHECK(Masked(directory) == DirectoryPart(Masked(path)));

    const std::size_t last = path.find_last_of("\\:");
    if (last == std::string::npos) {
        FUZZ_CHECK(directory.empty());
        return 0;
    }
    // A last ":" stays; a last "\" stays only as the first character or after another separator.
    const bool keep = path[last] == ':' || last == 0 || path[last - 1] == '\\' || path[last - 1] == ':';
    FUZZ_CHECK(directory.size() == (keep ? last + 1 : last));
    return 0;
}
