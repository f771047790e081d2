#pragma once

#include <string>

// Starts the program at path (UTF-8), by that full path only, shown (SW_SHOW), with no arguments;
// it inherits the environment and current directory. Does not wait for it. From an elevated
// updater, where the desktop user's shell runs, it starts under that shell, with the user's
// token, as from a shortcut; elsewhere with the updater's own. Returns 0, or the
// system's error code when the program could not be started.
unsigned long StartMainProgram(const std::string& path);
