#pragma once

#include "FolderView.h"
#include "system/FileSystem.h"

// What a step finds before it writes anything: the entries at its names as the listings show
// them, and what opening the new file gave.
struct StepFacts {
    using Entry = FolderView::Entry;
    Entry installed = Entry::None;
    Entry backup = Entry::None;
    // A named file may be a program or a library in use, which can be renamed but not replaced;
    // a template is replaced in one move.
    bool namedFile = false;
    bool backupIsANewFile = false;          // the new version brings a file of the backup's name
    bool namesReachTwoEntries = false;      // one of the step's names, in either folder
    IFileSystem::Error sourceUnlisted = 0;  // the listing of the new file's folder failed with it
    bool temporaryFree = false;             // a temporary name holds nothing
    IFileSystem::Error opened = 0;          // the new file's opening; not tried beside twins
};

// The ways a step goes. Each one that writes writes the new file whole under a temporary name
// first, so that an installed name never holds part of a file.
enum class Plan {
    ThroughBackup,      // a named file renamed to its backup, the new file renamed in
    MovedOver,          // the new file moved over the installed one in one step; no backup made
    Created,            // nothing installed: the new file renamed to its name
    BackupBroughtBack,  // nothing installed and no new file: the backup a cut left renamed back
    LeftAsItIs,         // nothing written, for its reason
};

struct StepPlan {
    Plan plan = Plan::LeftAsItIs;
    IFileSystem::Error reason = 0;  // why no new file comes, for the last two
    // The file at the backup's name is the installed file's: deleted once the new file is in, and
    // where nothing is installed, renamed back when no new file comes.
    bool ownBackup = false;
    // Where the move over is refused (the installed file held open by another program, which
    // shares its deletion), the installed file goes to its backup, a name that is free, and the
    // new file takes its name.
    bool asideWhereHeld = false;
};

// The run's own reasons for a step that writes nothing, beside the system's codes (an
// application's codes have bit 29 set, which no system code has).
inline constexpr IFileSystem::Error NameReachesMoreThanOneEntry = 0x20000102;
inline constexpr IFileSystem::Error TemporaryNamesTaken = 0x20000103;

StepPlan PlanStep(const StepFacts& facts);
