#pragma once

#include <string>
#include <vector>

// An installation and a new version on the model of a file system, a first update run with faults
// and perhaps cut short, then a second run without faults, as a user starts it again; after each
// run, what must always hold.
struct Scenario {
    // One name of the installation, relative to it ("Reports\\a.fr3", "_Pandex.exe"), on either
    // side: the run's own names and their backups' alike.
    enum class Kind { None, File, ReadOnlyFile, Folder };
    struct Name {
        std::string installed;  // its letters' case in the installation
        std::string source;     // and in the new version
        Kind inInstallation = Kind::None;
        Kind inSource = Kind::None;
        bool lockedInstalled = false;  // held open by another program during the first run
        bool lockedSource = false;
    };
    std::vector<Name> names;
    bool docFolder = true;      // the installation's "doc\"
    bool reportsFolder = true;  // and its "Reports\"

    // Faults of the first run, by the index of the operation; -1 for none.
    int failAt = -1;
    unsigned long error = 0;
    bool failFromThen = false;
    int diskFullFrom = -1;
    int cutAt = -1;
    // Before the second run the new version loses its named files, as when a user gives another
    // folder.
    bool secondSourceLacksNamedFiles = false;
};

// Runs the scenario's two runs; empty when every rule held after both, else what did not, with
// the runs' logs.
std::string CheckRuns(const Scenario& scenario);
