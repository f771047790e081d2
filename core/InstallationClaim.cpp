#include "InstallationClaim.h"

#include "CodePage.h"

#include <cstdint>

namespace {

// A mutex name holds no "\" and at most MAX_PATH characters: the folder goes in as a hash of its
// folded name.
std::wstring ClaimName(const std::string& folder, unsigned codePage) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : FoldedName(folder, codePage)) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    std::wstring name = L"Local\\OstrelUpdater-";
    for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace

InstallationClaim::InstallationClaim(const std::string& folder, unsigned codePage) {
    // Null when the name is taken by an object this process may not open, such as the claim of an
    // updater that runs elevated: that one holds the installation too.
    mutex_.reset(CreateMutexW(nullptr, FALSE, ClaimName(folder, codePage).c_str()));
    held_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
    if (!held_) mutex_.reset();
}

void InstallationClaim::Release() {
    mutex_.reset();
    held_ = false;
}
