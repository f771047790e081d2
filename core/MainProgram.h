#pragma once

#include <string>

// Starts the program at path, by that full path only, shown (SW_SHOW), with no arguments; it
// inherits the environment and current directory. Neither waits nor reports.
void StartMainProgram(const std::string& path);
