#pragma once

#include "base/Handles.h"

#include <string>
#include <vector>

// One update at a time per installation: an exclusive lock on the first byte of a claim file in
// each folder that a run writes in (the installation folder and those of its files), under two
// names in each: FileName and OtherFileName. A start takes every one of them it can, in one order,
// and gives up only where another run holds one; so where a name is taken by something else (a
// folder of that name, a file another program holds open without sharing, a folder whose files may
// not be created, a link, a file that has another name too) the other names still keep two runs
// apart; nothing is created, locked or deleted through such a name. A folder that two of the
// paths reach (one is a link to the other) is claimed once. Being in the folders themselves, the
// locks hold for every path to them (drive letters, links, shares) and for every machine that
// reaches them; the system drops them when their holder ends, however it ends, and the files go
// with the claim. A file left behind (the machine went down) is locked by nobody and is taken
// over by the next start.
class InstallationClaim {
public:
    static constexpr const char* FileName = "OstrelUpdater.lock";
    static constexpr const char* OtherFileName = "OstrelUpdater-2.lock";
    static constexpr const wchar_t* FileNameW = L"OstrelUpdater.lock";
    static constexpr const wchar_t* OtherFileNameW = L"OstrelUpdater-2.lock";

    InstallationClaim() = default;  // holds nothing
    // On the folders (UTF-8, each with its trailing "\") that a run of the installation writes in,
    // in the same order at every start.
    explicit InstallationClaim(const std::vector<std::string>& folders);

    // False when another process holds the claim on the same installation. True as well where none
    // of the claim's files can be had at all (a read-only installation): a run there can create no
    // backup and no file, so two of them cannot take each other's files away.
    bool Held() const { return held_; }
    void End();  // the files go, then the locks

private:
    // One claim file, held.
    struct Lock {
        KernelHandle lock;   // holds the lock
        KernelHandle named;  // the file at the claim's name, deleted when closed where it may be
    };
    enum class Outcome { Held, TakenByAnotherRun, Unavailable };
    static Outcome Take(const std::wstring& path, Lock& held);

    bool held_ = false;
    std::vector<Lock> locks_;
};
