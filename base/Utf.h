#pragma once

#include <string>
#include <string_view>

// Texts inside the program are UTF-8; the system's are UTF-16 (wchar_t holds one code unit).
// A name on disk may hold a lone surrogate, which the system does not refuse: it is kept as the
// three bytes of its code point, so every text the system gives comes back to it unchanged.
std::string Utf8FromWide(std::wstring_view text);
// A byte that begins no well-formed sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
