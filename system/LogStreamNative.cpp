#include "LogStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenLogStream(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor == -1) return nullptr;
    struct stat status;
    std::FILE* stream = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
        ftruncate(descriptor, 0) == 0)
        stream = fdopen(descriptor, "w");
    if (!stream) close(descriptor);
    return stream;
}
