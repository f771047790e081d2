#include "TemporaryNames.h"

#include <cstdint>

namespace {
const char* const Suffix = ".updating";
const char* const Digits = "0123456789ABCDEF";
constexpr std::size_t HashDigits = 8;

// FNV-1a over the folded name's bytes: the same for every spelling of the name.
std::uint32_t HashOf(const std::string& key) {
    std::uint32_t hash = 2166136261u;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}
}  // namespace

std::string TemporaryName(const std::string& key, int which) {
    std::string name = "~";
    const std::uint32_t hash = HashOf(key);
    for (std::size_t digit = HashDigits; digit-- > 0;) name += Digits[hash >> (4 * digit) & 0xF];
    return name + "-" + std::to_string(which + 1) + Suffix;
}

bool IsTemporaryName(const std::string& name) {
    const std::string suffix = Suffix;
    const std::size_t length = 1 + HashDigits + 2 + suffix.size();
    if (name.size() != length || name[0] != '~' || name[1 + HashDigits] != '-') return false;
    for (std::size_t at = 1; at <= HashDigits; ++at) {
        const char c = name[at];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    }
    const char which = name[2 + HashDigits];
    if (which < '1' || which >= '1' + TemporaryNameCount) return false;
    const std::string end = name.substr(3 + HashDigits);
    if (end.size() != suffix.size()) return false;
    for (std::size_t at = 0; at < end.size(); ++at) {
        const char c = end[at];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[at]) return false;
    }
    return true;
}
