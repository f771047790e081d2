#pragma once

#include <string>

// The system's message for an error code (GetLastError's) as it gives it, in UTF-8, line end and
// all; empty when it has none. One text longer than 255 characters is left out whole, never cut
// short. The log and the exceptions of failed system calls show it.
std::string SystemMessage(unsigned long code);
