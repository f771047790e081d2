#pragma once

#include <string>

// Starts the program at path (UTF-8), by that full path only, shown (SW_SHOW), with no arguments; it
// inherits the environment and current directory. Neither waits nor reports.
void StartMainProgram(const std::string& path);
