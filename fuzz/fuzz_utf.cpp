// The conversions between the system's UTF-16 and the program's UTF-8. The input is read twice:
// as UTF-16 units (pairs of bytes), which must come back unchanged through UTF-8, and as bytes
// of UTF-8, well-formed or not.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) wide += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    const std::string text = Utf8FromWide(wide);
    FUZZ_CHECK(WideFromUtf8(text) == wide);
    // ASCII stays as it is, and every other character is made of bytes from 0x80 on only.
    std::string asciiOfWide, asciiOfText;
    for (const wchar_t c : wide) {
        if (c < 0x80) asciiOfWide += static_cast<char>(c);
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) asciiOfText += c;
    }
    FUZZ_CHECK(asciiOfWide == asciiOfText);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring decoded = WideFromUtf8(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    FUZZ_CHECK(WideFromUtf8(Utf8FromWide(decoded)) == decoded);
    return 0;
}
