#pragma once

#include <stdexcept>
#include <string>

// The class library's exception: what the standard exception box shows is its message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// For a system call that failed, to be made right after it: what failed, then the text of the
// thread's last error (ErrorTextOf).
Exception LastSystemError(const std::string& what);
