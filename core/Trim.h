#pragma once

#include <string>

// A blank is any character of code 0 to 32.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Every leading and trailing blank removed.
std::string Trim(const std::string& text);
