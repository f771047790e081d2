#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text of a system error code (GetLastError's) as the updater shows it everywhere, in the log,
// its boxes and its exceptions: the system's message in UTF-8, trimmed (TrimErrorText), with its
// inserts filled (FillInserts) with subject, the file that the failed call was about, or with
// "the file" where no one is named; "Error " and the code where the system has no text for it.
std::string ErrorTextOf(unsigned long code, std::string_view subject = {});

// A message as ErrorTextOf shows it: every trailing character of code 0 to 32 and every trailing
// "." removed.
std::string TrimErrorText(const char* text, std::size_t length);

// The system's messages are written for callers that fill in their inserts: "Bad EXE format for
// %1." Each insert ("%1" to "%99", with or without a "!format!") becomes subject; of the other
// escapes, "%n" reads as a space, "%0" ends the text, and "%%", "%.", "%!" and "% " as the
// character after the "%".
std::string FillInserts(std::string_view text, std::string_view subject);
