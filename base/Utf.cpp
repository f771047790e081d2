#include "Utf.h"

std::string Utf8FromWide(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = static_cast<char32_t>(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        if (code < 0x80) {
            result += static_cast<char>(code);
            continue;
        }
        // The lead byte, then six bits in each following byte.
        const int following = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        char bytes[4];
        bytes[0] = static_cast<char>((0xFF00u >> (following + 1)) | (code >> (6 * following)));
        for (int k = 1; k <= following; ++k)
            bytes[k] = static_cast<char>(0x80 | ((code >> (6 * (following - k))) & 0x3F));
        result.append(bytes, following + 1);
    }
    return result;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            result += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        const std::size_t following = lead >= 0xC2 && lead <= 0xDF   ? 1
                                      : lead >= 0xE0 && lead <= 0xEF ? 2
                                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                     : 0;
        char32_t code = lead & (0x3Fu >> following);
        bool wellFormed = following != 0 && i + following < text.size();
        for (std::size_t k = 1; wellFormed && k <= following; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Neither a longer form than needed nor a code point past U+10FFFF.
        static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
        wellFormed = wellFormed && code >= Least[following] && code <= 0x10FFFF;
        if (!wellFormed) {
            result += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            result += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            code = 0xDC00 + ((code - 0x10000) & 0x3FF);
        }
        result += static_cast<wchar_t>(code);
        i += following + 1;
    }
    return result;
}
