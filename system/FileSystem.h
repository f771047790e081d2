#pragma once

#include <functional>
#include <memory>
#include <string>

// The file operations an update run is made of. The program uses the Win32 one; tests wrap it to
// fail single operations and to see their order, and a model of it runs the logic natively.
// Paths and names are UTF-8. Every operation returns its error: 0 when it succeeded, else the
// system's code.
class IFileSystem {
public:
    using Error = unsigned long;

    virtual ~IFileSystem() = default;

    // An entry of a folder: its name, without folder, and that name with letter case folded as
    // the file system compares names, the key to look the entry up by.
    struct Listed {
        std::string name;
        std::string key;
        bool isDirectory = false;
    };
    using EachEntry = std::function<void(const Listed& entry)>;
    // Calls each for every entry matching pattern, whatever its attributes, directories
    // included; nothing when the folder is missing.
    virtual Error Enumerate(const std::string& pattern, const EachEntry& each) = 0;

    struct Attributes {
        bool isDirectory = false;
        bool readOnly = false;
    };
    virtual Error GetAttributes(const std::string& path, Attributes& attributes) = 0;
    bool IsDirectory(const std::string& path) {
        Attributes attributes;
        return GetAttributes(path, attributes) == 0 && attributes.isDirectory;
    }
    bool IsFile(const std::string& path) {
        Attributes attributes;
        return GetAttributes(path, attributes) == 0 && !attributes.isDirectory;
    }
    virtual Error MakeDirectory(const std::string& path) = 0;
    // Fails, changing nothing, when to exists or from is missing.
    virtual Error RenameFile(const std::string& from, const std::string& to) = 0;
    // Moves the file from over to, which it replaces in one step: at every moment to holds either
    // its own file or from's, whole. Fails, changing nothing, when from is missing or to is a
    // folder or read-only.
    virtual Error MoveFileOver(const std::string& from, const std::string& to) = 0;

    // A copy's source, held open by the file system that opened it, its first block read. Its
    // owner hands it back to that file system's WriteCopy.
    class CopySource {
    public:
        virtual ~CopySource() = default;
    };
    // Opens from and reads its first block: a file that cannot be opened or read gives no source.
    virtual Error OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) = 0;
    // Creates to and writes source's content, attributes (read-only included) and last-write time
    // there, from its beginning, through a handle of its own, and succeeds only once the copy is
    // flushed to the disk. Where anything is at to already it fails with one of the codes below,
    // writing nothing: a copy never writes over a file. On failure it has deleted, through that
    // same handle, the file it created, and nothing else, also where the system reached it under
    // another name. A source may be written again after a failure.
    // A source that changes while it is copied fails the copy with SourceChanged.
    virtual Error WriteCopy(CopySource& source, const std::string& to) = 0;
    // A copy's failure of its own, beside the system's codes (an application's codes have bit 29
    // set, which no system code has): the source changed size or last-write time while it was
    // copied, or gave more or fewer bytes than its size when it was opened.
    static constexpr Error SourceChanged = 0x20000001;
    // A refusal of the system layer's own: the name is a link or another reparse point, or its
    // file has other names too (a hard link), so that a rename, a move over it, a deletion or an
    // attribute change could reach a file elsewhere. Such a file is in the way, as a folder is.
    static constexpr Error HasOtherNames = 0x20000002;
    static bool IsExistsError(Error code) {
        return code == 80 /* ERROR_FILE_EXISTS */ || code == 183 /* ERROR_ALREADY_EXISTS */;
    }
    // RenameFile and MoveFileOver (both names), RemoveFile and SetReadOnly fail with HasOtherNames,
    // changing nothing, where a name they act on is a link or names a file that has other names.
    virtual Error RemoveFile(const std::string& path) = 0;
    virtual Error SetReadOnly(const std::string& path, bool readOnly) = 0;
};
