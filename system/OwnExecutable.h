#pragma once

#include <string>

// The full path of the running program's own executable file, in UTF-8.
std::string OwnExecutablePath();
