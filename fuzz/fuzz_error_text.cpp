// Trims a system message; the whole input is the message.
#include "FuzzSupport.h"

#include "base/ErrorText.h"

namespace {

bool IsTrimmedFromMessage(char c) { return static_cast<unsigned char>(c) <= 32 || c == '.'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The input buffer itself, so that a read past either end of it is caught.
    const std::string message = TrimErrorText(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(StartsWith(text, message));
    FUZZ_CHECK(message.empty() || !IsTrimmedFromMessage(message.back()));
    FUZZ_CHECK(AllOf(text, message.size(), IsTrimmedFromMessage));
    return 0;
}
