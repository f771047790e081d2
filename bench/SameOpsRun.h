#pragma once

#include <string>

// The file operations of an update run, in the run's order, and nothing else: no window, no log,
// no title. Both folders end in "\".
void RunSameOperations(const std::string& appDir, const std::string& sourceDir);
