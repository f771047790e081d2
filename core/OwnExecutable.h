#pragma once

#include <string>

// The full path of the running program's own executable file.
std::string OwnExecutablePath();
