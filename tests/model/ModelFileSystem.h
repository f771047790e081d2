#pragma once

#include "system/FileSystem.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A file system in memory with the rules of Windows' that an update run depends on: names
// compared without regard to letter case, a rename onto an existing name fails while a move over
// a file replaces it in one step, a read-only file can be neither deleted nor moved over, a copy
// creates its file and fails where anything is at its name, a copy from a folder fails, a file
// held open by another program (a lock) refuses to be renamed, copied or deleted, and a full disk
// fails a copy, which then takes back the file it created, and a file that has other names too is
// neither renamed, moved over, deleted nor changed. Paths are full, "C:\folder\name"; a trailing
// "\" names the same folder.
//
// A copy is two operations: its source's opening, which reads its first block, and its write. A
// fault at the opening is the source's refusal, one at the write the target's.
//
// Faults come on top: an operation, counted from 0, can be made to fail with a system's code, and
// the run can be cut short at one, as by the machine going down; a copy cut short leaves half of
// its file. And the faults of particular names: a folder that refuses renames and deletions, a
// source that another writer changes while it is copied, a read that fails past the first block,
// and names that reach two entries.
class ModelFileSystem : public IFileSystem {
public:
    struct Entry {
        std::string path;  // as created: its letters' case
        bool directory = false;
        std::string content;
        bool readOnly = false;
    };
    // The tree: every entry by its path with letter case folded.
    using Tree = std::map<std::string, Entry>;

    // Thrown at the operation the run is cut at.
    struct Cut {};

    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, const std::string& content, bool readOnly = false);
    void Delete(const std::string& path) { entries_.erase(Key(path)); }
    void Lock(const std::string& path) { locked_.insert(Key(path)); }
    void Unlock() { locked_.clear(); }

    // Fails operation index with error (and, with fromThen, every operation after it).
    void FailAt(int index, unsigned long error, bool fromThen);
    // From operation index on, every copy and every new folder fails for want of space.
    void DiskFullFrom(int index) { diskFullFrom_ = index; }
    void CutAt(int index) { cutAt_ = index; }
    // Renames of the folder's entries (moves over them too) and their deletions fail with "access denied" (an ACL, a
    // share without delete rights); its files can still be written.
    void RefuseRenamesIn(const std::string& folder) { refusingFolders_.insert(Key(folder)); }
    // Another writer changes the file at path to content while a copy reads it: the copy's write
    // fails with SourceChanged, as the Win32 copy's does, and the file then holds content.
    void ChangeWhileCopied(const std::string& path, const std::string& content) { changing_[Key(path)] = content; }
    // A copy's write of the file at path fails with error once its first block is written: a file
    // it created is taken back, one it wrote over keeps that block.
    void FailReadAfterFirstBlock(const std::string& path, unsigned long error) { failingReads_[Key(path)] = error; }
    // A second entry that path's name reaches too (a letter-case twin on a folder that tells case
    // apart, or a name the system shows alike): listed under its own spelling beside the first,
    // while operations on the name reach only the first. Twins() gives them, to see they stay.
    void AddTwin(const std::string& path, const std::string& content) {
        twins_.push_back({path, false, content, false});
    }
    const std::vector<Entry>& Twins() const { return twins_; }
    // The file at path has other names too, beyond the folders a run sees (a hard link made
    // elsewhere), or path is a link: renaming it, moving it or another file over it, deleting it
    // and changing its attribute fail with HasOtherNames, as the Win32 file system's do.
    void GiveOtherNames(const std::string& path) { otherNames_.insert(Key(path)); }
    bool HasOtherNamesAt(const std::string& path) const { return otherNames_.count(Key(path)) != 0; }
    // Every file from here on taken as a file of one name, as by a system that does not tell.
    void ForgetOtherNames() { otherNames_.clear(); }
    // No faults from here on, and the count starts again: the next run's. The faults of names
    // and the twins stay.
    void ClearFaults();

    const Tree& Entries() const { return entries_; }
    const Entry* Find(const std::string& path) const;
    int Operations() const { return operations_; }
    // The operations of the run so far, one line each, by their index.
    const std::vector<std::string>& Journal() const { return journal_; }

    // An operation that looked up a name that its folder does not hold, or a name in a folder
    // that is not there: a rename or a move onto it, a copy that creates it, a question, an
    // opening or a deletion of it, a listing of it alone that finds nothing. Some systems answer
    // each such look-up by reading the whole folder (Wine seeks the name in any letter case), and
    // so a listing by a pattern, which is noted too. A name held in another letter case is held;
    // an operation that a fault refuses looks nothing up, and one refused for the entry it acts
    // on (held open, in a folder that refuses renames, with other names) not the name it goes to.
    struct LookUp {
        int operation = 0;
        std::string path;  // the name looked up, or the listing's pattern
        bool listing = false;
    };
    // The run's look-ups so far, in their order.
    const std::vector<LookUp>& LookUps() const { return lookUps_; }

    static std::string Key(const std::string& path);

    Error Enumerate(const std::string& pattern, const EachEntry& each) override;
    Error GetAttributes(const std::string& path, Attributes& attributes) override;
    Error MakeDirectory(const std::string& path) override;
    Error RenameFile(const std::string& from, const std::string& to) override;
    Error MoveFileOver(const std::string& from, const std::string& to) override;
    Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) override;
    Error WriteCopy(CopySource& source, const std::string& to) override;
    Error RemoveFile(const std::string& path) override;
    Error SetReadOnly(const std::string& path, bool readOnly) override;

private:
    // Counts the operation; the error it is to fail with, or 0. Throws Cut at the cut.
    unsigned long Begin(const std::string& what, bool needsSpace);
    Error Done(Error error);                 // notes the outcome in the journal
    Error Missing(const std::string& path);  // looks path up, which is not there
    void LookedUp(const std::string& path, bool listing = false) {
        lookUps_.push_back({operations_ - 1, path, listing});
    }
    Entry* At(const std::string& path);
    bool ParentIsFolder(const std::string& path) const;
    bool IsLocked(const std::string& path) const { return locked_.count(Key(path)) != 0; }

    bool RefusesRenames(const std::string& path) const {
        return refusingFolders_.count(Key(path.substr(0, path.find_last_of('\\')))) != 0;
    }

    Tree entries_;
    std::vector<Entry> twins_;
    std::set<std::string> refusingFolders_;
    std::map<std::string, std::string> changing_;
    std::map<std::string, unsigned long> failingReads_;
    std::set<std::string> locked_;
    std::set<std::string> otherNames_;
    std::vector<std::string> journal_;
    std::vector<LookUp> lookUps_;
    int operations_ = 0;
    int failAt_ = -1;
    bool failFromThen_ = false;
    unsigned long failError_ = 0;
    int diskFullFrom_ = -1;
    int cutAt_ = -1;
    bool cutNow_ = false;
};
