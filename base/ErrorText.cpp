#include "ErrorText.h"

#include "SystemMessage.h"

std::string TrimErrorText(const char* text, std::size_t length) {
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '.'; };
    while (length > 0 && trimmed(text[length - 1])) --length;
    return std::string(text, length);
}

std::string ErrorTextOf(unsigned long code) {
    const std::string message = SystemMessage(code);
    std::string text = TrimErrorText(message.data(), message.size());
    return text.empty() ? "Error " + std::to_string(code) : text;
}
