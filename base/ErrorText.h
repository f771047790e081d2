#pragma once

#include <cstddef>
#include <string>

// The text of a system error code (GetLastError's) as the updater shows it everywhere, in the log,
// its boxes and its exceptions: the system's message in UTF-8, trimmed (TrimErrorText); "Error "
// and the code where the system has no text for it.
std::string ErrorTextOf(unsigned long code);

// A message as ErrorTextOf shows it: every trailing character of code 0 to 32 and every trailing
// "." removed.
std::string TrimErrorText(const char* text, std::size_t length);
