#pragma once

#include "base/Handles.h"

#include <string>

// One update at a time per installation: an exclusive lock on the first byte of the file
// "OstrelUpdater.lock" in the installation folder. Being in the folder itself, it holds for every
// path to the folder (drive letters, links, shares) and for every machine that reaches it; the
// system drops it when its holder ends, however it ends, and the file goes with the claim. A file
// left behind (the machine went down) is locked by nobody and is taken over by the next start.
class InstallationClaim {
public:
    static constexpr const char* FileName = "OstrelUpdater.lock";

    InstallationClaim() = default;                          // holds nothing
    // On the claim's file (FileName in the installation folder), UTF-8.
    explicit InstallationClaim(const std::string& file);

    // False when another process holds the claim on the same folder. True as well where the
    // folder cannot hold the file (a read-only installation): a run there can create no backup
    // and no file, so two of them cannot take each other's files away.
    bool Held() const { return held_; }
    void End();  // the file goes, then the lock

private:
    bool held_ = false;
    KernelHandle lock_;   // holds the lock
    KernelHandle named_;  // the file at the claim's name, deleted when closed where it may be
};
