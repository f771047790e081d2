#pragma once

#include <cstdio>
#include <string>

// Opens the log at path (UTF-8) for writing in text mode, empty: the file is made where the name
// is free, or the plain file there, with no other name, is emptied. A name that is a link, or a
// file that has other names too, is not written through: no stream then (null). The one stream
// that the log is written through, from its first line to its last.
std::FILE* OpenLogStream(const std::string& path);
