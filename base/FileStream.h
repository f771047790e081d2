#pragma once

#include <cstdio>
#include <memory>

// An owner of a stream of the C library, closed when the owner ends.
struct FileStreamCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileStream = std::unique_ptr<std::FILE, FileStreamCloser>;
