/*
 * Turns a system error code into text fit to show. ErrorTextOf trims the system's message first
 * and fills its inserts afterwards, so the full stop behind an insert goes while the subject's own
 * ending stays: "Bad EXE format for %1." with a.exe gives "Bad EXE format for a.exe".
 */
#include "ErrorText.h"

#include "SystemMessage.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TrimErrorText(const char* text, std::size_t length) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 letter are negative and
    // would be trimmed as control characters.
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '.'; };
    while (length > 0 && trimmed(text[length - 1])) --length;
    return std::string(text, length);
}

std::string FillInserts(std::string_view text, std::string_view subject) {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at++];
        // A "%" that ends the text has nothing to escape and stays as it is.
        if (c != '%' || at == text.size()) {
            filled += c;
            continue;
        }
        const char escape = text[at++];
        if (escape == '0') break;
        if (IsDigit(escape)) {
            // An insert's number has two digits at most: "%123" is insert 12 followed by the
            // character "3".
            if (at < text.size() && IsDigit(text[at])) ++at;
            if (at < text.size() && text[at] == '!') {
                // A format that is never closed takes the rest of the text with it.
                const std::size_t close = text.find('!', at + 1);
                at = close == std::string_view::npos ? text.size() : close + 1;
            }
            filled += subject;
        } else if (escape == 'n') {
            filled += ' ';
        } else if (escape == '%' || escape == '.' || escape == '!' || escape == ' ') {
            filled += escape;
        } else {
            filled += c;
            filled += escape;
        }
    }
    return filled;
}

std::string ErrorTextOf(unsigned long code, std::string_view subject) {
    const std::string message = SystemMessage(code);
    const std::string text = TrimErrorText(message.data(), message.size());
    if (text.empty()) return "Error " + std::to_string(code);
    return FillInserts(text, subject.empty() ? std::string_view("the file") : subject);
}
