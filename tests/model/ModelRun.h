#pragma once

#include "Mutants.h"

#include <map>
#include <string>
#include <vector>

// An installation and a new version on the model of a file system, update runs with faults, each
// perhaps cut short, then a run without faults, as a user starts it again; after each run, what
// must always hold.
struct Scenario {
    // One name of the installation, relative to it ("Reports\\a.fr3", "_Pandex.exe"), on either
    // side: the run's own names and their backups' alike. A folder holds a file of the user's.
    enum class Kind { None, File, ReadOnlyFile, Folder };
    struct Name {
        std::string installed;  // its letters' case in the installation
        std::string source;     // and in the new version
        Kind inInstallation = Kind::None;
        Kind inSource = Kind::None;
        bool lockedInstalled = false;  // held open by another program during the runs with faults
        bool lockedSource = false;
        // Faults of the name that stay for every run: the new file changed by another writer as
        // the first copy reads it; its reads failing past the first block (with that error);
        // another entry that the name reaches too, in the installation or in the new version.
        bool changesWhileCopied = false;
        unsigned long readFailsPastFirstBlock = 0;
        bool twinInstalled = false;
        bool twinInSource = false;
        // The installed file has other names too, beyond the installation (a hard link to a file
        // elsewhere, whose content and attribute are that file's).
        bool otherNamesInstalled = false;
    };
    std::vector<Name> names;
    bool docFolder = true;      // the installation's "doc\"
    bool reportsFolder = true;  // and its "Reports\"
    // The installation's folders ("", "Reports", "doc") whose entries can be neither renamed nor
    // deleted, for every run.
    std::vector<std::string> refusingRenames;

    // The faults of one run, by the index of the operation in that run; -1 for none.
    struct Faults {
        int failAt = -1;
        unsigned long error = 0;
        bool failFromThen = false;
        // The fault at failAt is a brief refusal (a sharing violation, once), which the retries
        // absorb: the run counts as one without faults.
        bool brief = false;
        int diskFullFrom = -1;
        int cutAt = -1;
    };
    // The runs with faults, in their order, and a run without faults after them.
    std::vector<Faults> faultyRuns;
    // Before the run without faults the new version loses its named files, as when a user gives
    // another folder.
    bool lastSourceLacksNamedFiles = false;
    // The variant of the run that the runs are made with.
    Mutant mutant = Mutant::None;
};

// What the scenario's runs left. problems: each rule that did not hold after a run, with the
// runs' logs and operations, empty when all held; journals: each run's operations, one line each
// ("4 rename C:\\inst\\a -> C:\\inst\\_a: failed"); lookUps: each run's look-ups, step by step, of
// names that the installation's folders do not hold, and of listings made again.
struct RunsChecked {
    std::string problems;
    std::vector<std::vector<std::string>> journals;
    std::vector<std::map<std::string, int>> lookUps;  // by the step's name, relative
};
RunsChecked CheckRuns(const Scenario& scenario);

// A plan's name, as the checks' messages give it.
const char* NameOf(Plan plan);
