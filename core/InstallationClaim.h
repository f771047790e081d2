#pragma once

#include "base/Handles.h"

#include <string>

// One update at a time per installation: a named mutex in the session's namespace whose name is
// made from the installation's folder, letter case ignored. The claim ends when it is released
// or its holder ends; no process that the holder starts shares it.
class InstallationClaim {
public:
    InstallationClaim() = default;                          // holds nothing
    explicit InstallationClaim(const std::string& folder);  // in the system's ANSI code page

    // False when another process holds the claim on the same folder.
    bool Held() const { return static_cast<bool>(mutex_); }
    void Release() { mutex_.reset(); }

private:
    KernelHandle mutex_;  // only while the claim is held
};
