#pragma once

#include <cstddef>
#include <string>

// A system message as the log shows it: every trailing character of code 0 to 32 and every
// trailing "." removed.
std::string TrimErrorText(const char* text, std::size_t length);

// The system's message for code as the log shows it; empty when there is none.
std::string ErrorTextOf(unsigned long code);
