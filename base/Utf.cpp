/*
 * Converts between UTF-16 and UTF-8, one code point to each pass of the loop. A surrogate pair is
 * joined on the way out and split again on the way in, while a lone surrogate passes both ways as
 * three bytes. Malformed input never stops a conversion: the decoder replaces one byte and tries
 * again at the next.
 */
#include "Utf.h"

// Each result is written into room for its longest form, then cut to size.

std::string Utf8FromWide(std::wstring_view text) {
    std::string result(3 * text.size(), '\0');  // a pair of units never takes more than 4 bytes
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = static_cast<char32_t>(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        if (code < 0x80) {
            result[at++] = static_cast<char>(code);
            continue;
        }
        // The lead byte, then six bits in each following byte.
        const int following = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        // The shifted 0xFF00 leaves the length marker in the low byte. For U+20AC, following is 2:
        // the marker 0xE0 with the top bits 2 gives E2, then come 82 and AC.
        result[at++] = static_cast<char>((0xFF00u >> (following + 1)) | (code >> (6 * following)));
        for (int k = following - 1; k >= 0; --k) result[at++] = static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
    }
    result.resize(at);
    return result;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring result(text.size(), L'\0');
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // C0 and C1 could begin only overlong forms, and F5 upwards only code points past the
        // last; 4 marks these and stray following bytes as no lead.
        const std::size_t following = lead < 0x80                    ? 0
                                      : lead >= 0xC2 && lead <= 0xDF ? 1
                                      : lead >= 0xE0 && lead <= 0xEF ? 2
                                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                     : 4;
        char32_t code = lead & (0x7Fu >> following);
        bool wellFormed = following < 4 && i + following < text.size();
        for (std::size_t k = 1; wellFormed && k <= following; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Neither a longer form than needed nor a code point past U+10FFFF.
        static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000, 0};
        // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, so it becomes three
        // U+FFFD, one for each byte.
        if (!wellFormed || code < Least[following] || code > 0x10FFFF) {
            result[at++] = static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits give D83D here, its lower ten DE00
            // below.
            result[at++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            code = 0xDC00 + ((code - 0x10000) & 0x3FF);
        }
        result[at++] = static_cast<wchar_t>(code);
        i += following + 1;
    }
    result.resize(at);
    return result;
}
