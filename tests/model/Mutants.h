#pragma once

#include "ModelFileSystem.h"
#include "core/UpdateRun.h"

#include <map>
#include <string>
#include <vector>

// Faulty variants of the run, each made from outside it: a change of the plan that its steps
// make, or of one of the operations that they attempt, through the file system they are given.
// The checks of whole runs must find every one.
enum class Mutant {
    None,
    BackupDeletedAtOnce,  // the backup deleted as soon as it is made
    BackupDeletedWhenRenameBackFails,
    ReadOnlyNotRestored,      // a read-only attribute, cleared for a deletion that fails, not set again
    FolderTakenForBackup,     // a folder "_X" taken for a backup
    StaleBackupDeletedFirst,  // a stale backup deleted before the new file is written
    StaleBackupDeletedBeforeMoveOver,
    TwinNamesIgnored,             // names that reach more than one entry taken as one
    TwinAtBackupIgnored,          // the second entry at a backup's name not seen
    BackupAtNewVersionsName,      // a backup made at a name the new version brings
    LeftoverKeptWithoutSource,    // a cut's leftover taken away only where the new file can be opened
    NewFileWrittenAtItsName,      // a new file written at its name at once
    UnlistedSourceTakenAsSingle,  // a name in a folder that could not be listed taken as one
    LeftoverKeptBesideTwins,      // a cut's leftover kept where the step's names reach two entries
    BroughtButLoggedFailed,       // the new file moved in, and the step told it failed
    OtherNamesIgnored,            // a file that has other names renamed, moved over, deleted, made writable
    RetriedRefusalForGood,        // the retries try again after a refusal that is not brief
    BriefRefusalGivenUp,          // the retries give up after the first try
    BackupAskedAboutFirst,        // a question about the backup's name before every rename and move over
    TwinnedLeftoverDeleted,       // a cut's leftover deleted though its temporary name reaches two entries
    TwinAtTemporaryIgnored,       // the second entry at a temporary name not seen
    NewVersionAskedAboutBackups,  // a question about "_" + the new file's name beside it before it is opened
};

// By its name in upper case with underscores, "BACKUP_DELETED_AT_ONCE"; Mutant::None for "".
// Exits on a name it does not know.
Mutant MutantNamed(const std::string& name);
const std::vector<std::string>& MutantNames();

UpdateRun::Planner PlannerOf(Mutant mutant);

// The retries' variants, beneath them: what files refuses, shown to the retries as a brief refusal
// where it is not one, or as one for good where it is brief.
class RefusalVariant : public IFileSystem {
public:
    RefusalVariant(Mutant mutant, IFileSystem& files) : mutant_(mutant), files_(files) {}

    Error Enumerate(const std::string& pattern, const EachEntry& each) override {
        return Shown(files_.Enumerate(pattern, each));
    }
    Error GetAttributes(const std::string& path, Attributes& attributes) override {
        return Shown(files_.GetAttributes(path, attributes));
    }
    Error MakeDirectory(const std::string& path) override { return Shown(files_.MakeDirectory(path)); }
    Error RenameFile(const std::string& from, const std::string& to) override {
        return Shown(files_.RenameFile(from, to));
    }
    Error MoveFileOver(const std::string& from, const std::string& to) override {
        return Shown(files_.MoveFileOver(from, to));
    }
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override {
        return Shown(files_.OpenCopySource(from, source));
    }
    Error WriteCopy(CopySource& source, const std::string& to) override { return Shown(files_.WriteCopy(source, to)); }
    Error RemoveFile(const std::string& path) override { return Shown(files_.RemoveFile(path)); }
    Error SetReadOnly(const std::string& path, bool readOnly) override {
        return Shown(files_.SetReadOnly(path, readOnly));
    }

private:
    Error Shown(Error error) const;

    Mutant mutant_;
    IFileSystem& files_;
};

// The operations' variants: passes every call on to files but where mutant changes it. It peeks
// at model, without counting an operation (OtherNamesIgnored makes it forget which files have
// other names, as a system layer without that rule would), and knows the installation's names (relative to
// appDir, the new version's at sourceDir) to tell whose temporary file a name is.
class MutantFileSystem : public IFileSystem {
public:
    MutantFileSystem(Mutant mutant, IFileSystem& files, ModelFileSystem& model, const std::string& appDir,
                     const std::string& sourceDir, const std::vector<std::string>& names);

    Error Enumerate(const std::string& pattern, const EachEntry& each) override;
    Error GetAttributes(const std::string& path, Attributes& attributes) override {
        return files_.GetAttributes(path, attributes);
    }
    Error MakeDirectory(const std::string& path) override { return files_.MakeDirectory(path); }
    Error RenameFile(const std::string& from, const std::string& to) override;
    Error MoveFileOver(const std::string& from, const std::string& to) override;
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override;
    Error WriteCopy(CopySource& source, const std::string& to) override;
    Error RemoveFile(const std::string& path) override;
    Error SetReadOnly(const std::string& path, bool readOnly) override;

private:
    // The installed file's path whose temporary name path is, or "".
    std::string OwnerOf(const std::string& path) const;
    bool HasTwin(const std::string& path) const;
    void AskAboutTheBackupOf(const std::string& path);

    Mutant mutant_;
    IFileSystem& files_;
    const ModelFileSystem& model_;
    std::string appDir_;
    std::string sourceDir_;
    std::map<std::string, std::string> owners_;  // by the temporary path's key, the installed path
    std::string writtenAtName_;                  // where NewFileWrittenAtItsName wrote the new file instead
};
