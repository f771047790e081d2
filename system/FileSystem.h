#pragma once

#include <functional>
#include <string>

// The file operations an update run is made of. The program uses the Win32 one; tests wrap it to
// fail single operations and to see their order. Paths and names are UTF-8.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    using EachEntry = std::function<void(const std::string& name, bool isDirectory)>;
    // Calls each with the name (without folder) of every entry matching pattern, whatever its
    // attributes, directories included; nothing when the folder is missing.
    virtual void Enumerate(const std::string& pattern, const EachEntry& each) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool MakeDirectory(const std::string& path) = 0;
    // Fails, changing nothing, when to exists or from is missing.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // What a copy does when a file is already at its target's name.
    enum class Existing { Fail, Replace };
    // Called by a copy once its source is open and its first part read, before anything is
    // written: makes room at the target's name and says what to do with a file still there.
    using BeforeWriting = std::function<Existing()>;
    // Copies from's content, attributes (read-only included) and last-write time to to, through
    // a handle of its own, and succeeds only once the copy is flushed to the disk. A source that
    // cannot be opened or read fails the copy before beforeWriting is called. With Existing::Fail
    // the copy fails with one of the codes below, writing nothing, when to exists; with
    // Existing::Replace it writes over that file. On failure error holds the system's code, and
    // the copy has deleted, through that same handle, the file it created, and nothing else: a
    // file that was at to before it began stays (written over in part when replaced), and so does
    // one that the system reached under another name.
    virtual bool Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                      unsigned long& error) = 0;
    static bool IsExistsError(unsigned long code) {
        return code == 80 /* ERROR_FILE_EXISTS */ || code == 183 /* ERROR_ALREADY_EXISTS */;
    }
    virtual bool RemoveFile(const std::string& path) = 0;
    // Takes the read-only attribute off the file at path; true only when it had it and lost it.
    virtual bool ClearReadOnly(const std::string& path) = 0;
    // Gives it back, to a file whose deletion failed after all.
    virtual bool SetReadOnly(const std::string& path) = 0;
};
