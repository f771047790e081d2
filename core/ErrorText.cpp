#include "ErrorText.h"

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string TrimErrorText(const char* text, std::size_t length) {
    while (length > 0 && (IsBlank(text[length - 1]) || text[length - 1] == '.')) --length;
    return std::string(text, length);
}

std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}
