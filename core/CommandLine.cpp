#include "CommandLine.h"

#include "base/Utf.h"

namespace {

class Splitter {
public:
    explicit Splitter(const std::string& text) : text_(text) {}

    // Reads the next token into token; false when only separators are left.
    bool Next(std::string& token) {
        SkipSeparators();
        if (AtEnd()) return false;
        token.clear();
        while (!AtEnd() && !IsSeparator(Peek())) {
            if (Peek() == '"') {
                ++pos_;
                while (!AtEnd() && Peek() != '"') token += text_[pos_++];
                if (!AtEnd()) ++pos_;
            } else {
                token += text_[pos_++];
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

    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string CommandLineArgument(const std::string& commandLine, int index) {
    Splitter splitter(commandLine);
    std::string token;
    for (int i = 0; i <= index; ++i) {
        if (!splitter.Next(token)) return std::string();
    }
    // A dropped quote can join the two halves of a character beyond the first 65,536, each
    // written as a lone half: written again, the argument holds that character whole.
    return Utf8FromWide(WideFromUtf8(token));
}
