#pragma once

#include <string>

// The system's message for an error code as it gives it, in UTF-8, line end and all; empty when it
// has none. One text longer than 255 characters is left out whole, never cut short. Only
// ErrorTextOf (ErrorText.h) shows it, trimmed.
std::string SystemMessage(unsigned long code);
