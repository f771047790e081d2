#pragma once

#include <string>

// Token index of a command line (0 is the program's name). Tokens are separated by runs of
// codes 1 to 32, a pair of double quotes before a token is skipped, a quote opens a span that
// runs to the next quote (or the end) and may hold separators, quotes are dropped, and a
// backslash is an ordinary character. A byte of code 0 ends the line. Empty when there is no
// such token. The line is UTF-8: every byte of a longer character is an ordinary one.
std::string CommandLineArgument(const std::string& commandLine, int index);
