#include "Exception.h"

#include "base/SystemMessage.h"

#include <windows.h>

Exception LastSystemError(const std::string& what) {
    const DWORD code = GetLastError();
    std::string message = SystemMessage(code);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return Exception(message.empty() ? what + " (error " + std::to_string(code) + ")" : what + ": " + message);
}
