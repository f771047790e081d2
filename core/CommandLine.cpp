#include "CommandLine.h"

#include "CodePage.h"

namespace {

class Splitter {
public:
    Splitter(const std::string& text, unsigned codePage) : text_(text), codePage_(codePage) {}

    // Reads the next token into token; false when only separators are left.
    bool Next(std::string& token) {
        SkipSeparators();
        if (AtEnd()) return false;
        token.clear();
        while (!AtEnd() && !IsSeparator(Peek())) {
            if (Peek() == '"') {
                ++pos_;
                while (!AtEnd() && Peek() != '"') TakeCharacter(token);
                if (!AtEnd()) ++pos_;
            } else {
                TakeCharacter(token);
            }
        }
        return true;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size() || text_[pos_] == '\0'; }
    unsigned char Peek() const { return static_cast<unsigned char>(text_[pos_]); }
    unsigned char PeekAt(std::size_t offset) const {
        const std::size_t at = pos_ + offset;
        return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0;
    }
    static bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

    void SkipSeparators() {
        for (;;) {
            while (!AtEnd() && IsSeparator(Peek())) ++pos_;
            if (!AtEnd() && Peek() == '"' && PeekAt(1) == '"')
                pos_ += 2;
            else
                return;
        }
    }

    // A double-byte character is taken whole, but never past the end of the line, and a quote
    // (never a second byte in a real double-byte text) is never taken into an argument.
    void TakeCharacter(std::string& token) {
        const bool wide = IsLeadByte(codePage_, Peek()) && PeekAt(1) != 0 && PeekAt(1) != '"';
        token.append(text_, pos_, wide ? 2 : 1);
        pos_ += wide ? 2 : 1;
    }

    const std::string& text_;
    unsigned codePage_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string CommandLineArgument(const std::string& commandLine, int index, unsigned codePage) {
    Splitter splitter(commandLine, codePage);
    std::string token;
    for (int i = 0; i <= index; ++i) {
        if (!splitter.Next(token)) return std::string();
    }
    return token;
}
