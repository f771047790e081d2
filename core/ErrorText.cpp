/*
 * Fetches a system message and strips the blanks and full stops at its end.
 */
#include "ErrorText.h"

#include "Trim.h"
#include "base/SystemMessage.h"

// "Access is denied. " becomes "Access is denied"; a text of such characters alone becomes empty.
std::string TrimErrorText(const char* text, std::size_t length) {
    while (length > 0 && (IsBlank(text[length - 1]) || text[length - 1] == '.')) --length;
    return std::string(text, length);
}

std::string ErrorTextOf(unsigned long code) {
    const std::string message = SystemMessage(code);
    return TrimErrorText(message.data(), message.size());
}
