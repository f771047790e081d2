/*
 * Joins and splits path texts by their separators alone, without asking the file system.
 */
#include "PathRules.h"

std::string CombinePath(const std::string& first, const std::string& second) {
    if (second.empty()) return first;
    if (first.empty()) return second;
    return first.back() == '\\' ? first + second : first + "\\" + second;
}

std::string DirectoryPart(const std::string& path) {
    const std::size_t last = path.find_last_of("\\:");
    if (last == std::string::npos) return std::string();
    // Testing last == 0 before path[last - 1] keeps the index from going below the string's start.
    const bool keepLast = path[last] == ':' || last == 0 || path[last - 1] == '\\' || path[last - 1] == ':';
    return path.substr(0, keepLast ? last + 1 : last);
}
