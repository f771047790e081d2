#pragma once

#include <string>

// The file operations of an update run, in the run's order, and nothing else: no window, no log,
// no title. Both folders end in "\". With flush, each copy is written through a handle of its own
// and flushed before its backup is deleted, as a run must for a power cut to cost nothing.
void RunSameOperations(const std::string& appDir, const std::string& sourceDir, bool flush = false);
