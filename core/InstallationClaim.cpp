#include "InstallationClaim.h"

#include "CodePage.h"

#include <cstdint>

namespace {

// A mutex name holds no "\" after its namespace and at most MAX_PATH characters: the folder
// goes in as a hash of its folded name.
std::string ClaimName(const std::string& folder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : FoldedName(folder)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::string name = "Local\\OstrelUpdater-";
    for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace

InstallationClaim::InstallationClaim(const std::string& folder) {
    // Null when the name is taken by an object this process may not open, such as the claim of an
    // updater that runs elevated: that one holds the installation too.
    mutex_.reset(CreateMutexA(nullptr, FALSE, ClaimName(folder).c_str()));
    if (mutex_ && GetLastError() == ERROR_ALREADY_EXISTS) mutex_.reset();
}
