#pragma once

#include <string>

// Starts the program at path (UTF-8), by that full path only, shown (SW_SHOW), with no arguments;
// it inherits the environment and current directory. Does not wait for it. Returns 0, or the
// system's error code when the program could not be started.
unsigned long StartMainProgram(const std::string& path);
