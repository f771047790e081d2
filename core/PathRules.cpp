#include "PathRules.h"

#include "CodePage.h"

namespace {

// Start of each character, so that a trail byte equal to "\" or ":" is never taken for one.
template <typename Visit>
void ForEachCharacter(const std::string& text, unsigned codePage, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const bool wide = IsLeadByte(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        visit(i, wide);
        i += wide ? 2 : 1;
    }
}

bool IsSeparatorAt(const std::string& text, std::size_t index, bool wide) {
    return !wide && (text[index] == '\\' || text[index] == ':');
}

}  // namespace

std::string CombinePath(const std::string& first, const std::string& second, unsigned codePage) {
    if (second.empty()) return first;
    if (first.empty()) return second;
    bool endsWithSeparator = false;
    ForEachCharacter(first, codePage, [&](std::size_t i, bool wide) { endsWithSeparator = !wide && first[i] == '\\'; });
    return endsWithSeparator ? first + second : first + "\\" + second;
}

std::string DirectoryPart(const std::string& path, unsigned codePage) {
    bool found = false;
    std::size_t last = 0;               // the last separator
    bool lastFollowsSeparator = false;  // whether the character before it is one too
    bool previousIsSeparator = false;
    ForEachCharacter(path, codePage, [&](std::size_t i, bool wide) {
        const bool separator = IsSeparatorAt(path, i, wide);
        if (separator) {
            found = true;
            last = i;
            lastFollowsSeparator = previousIsSeparator;
        }
        previousIsSeparator = separator;
    });
    if (!found) return std::string();
    const bool dropLast = path[last] == '\\' && last > 0 && !lastFollowsSeparator;
    return path.substr(0, dropLast ? last : last + 1);
}
