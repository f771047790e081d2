/*
 * Plays the Windows file operations on a tree kept in memory, as a map from each path's folded key
 * to its entry, so that runs can be repeated with planned faults. Each operation starts with
 * Begin, which numbers and journals it and returns the error planned for it. Then it throws Cut if
 * the run ends there, returns the planned error, or judges the tree and changes it. Done closes
 * the journal line with the outcome, so a cut operation's line has none. ClearFaults restarts the
 * numbering between runs and keeps the tree.
 */
#include "ModelFileSystem.h"

#include <memory>

namespace {

// Windows' own error codes; 0 means success throughout.
constexpr unsigned long FileNotFound = 2;
constexpr unsigned long PathNotFound = 3;
constexpr unsigned long AccessDenied = 5;
constexpr unsigned long SharingViolation = 32;
constexpr unsigned long FileExists = 80;
constexpr unsigned long AlreadyExists = 183;
constexpr unsigned long DiskFull = 112;

std::string ParentOf(const std::string& key) {
    const auto slash = key.find_last_of('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// "*" stands for any run of characters, "?" for one; letter case is ignored.
bool Matches(const std::string& name, const std::string& mask) {
    if (mask.empty()) return name.empty();
    if (mask[0] == '*') {
        // Tries each suffix, the empty one too, so "*" may take nothing or all that is left:
        // "a.fr3" fits "*.fr3" at skip 1.
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(name.substr(skip), mask.substr(1))) return true;
        }
        return false;
    }
    return !name.empty() &&
           (mask[0] == '?' || ModelFileSystem::Key(name.substr(0, 1)) == ModelFileSystem::Key(mask.substr(0, 1))) &&
           Matches(name.substr(1), mask.substr(1));
}

}  // namespace

std::string ModelFileSystem::Key(const std::string& path) {
    // Two spellings of a path must give one key: "C:\Inst\a.fr3" and "c:\inst\A.FR3\" both become
    // "C:\INST\A.FR3". Folding to upper case also sets the listing's order: "_" comes after "Z"
    // but would come before "a".
    std::string key = path;
    while (key.size() > 1 && key.back() == '\\') key.pop_back();
    for (char& c : key) {
        // Bytes outside a to z stay as they are, so other letters differ by case.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// An entry already at this key is replaced, and the parent is not checked; path keeps the spelling
// given, which listings show.
void ModelFileSystem::AddFolder(const std::string& path) { entries_[Key(path)] = {path, true, "", false}; }

void ModelFileSystem::AddFile(const std::string& path, const std::string& content, bool readOnly) {
    entries_[Key(path)] = {path, false, content, readOnly};
}

// The index is the number Begin gives. FailAt(3, 32, true) lets operations 0 to 2 pass and fails 3
// and every later one with 32.
void ModelFileSystem::FailAt(int index, unsigned long error, bool fromThen) {
    failAt_ = index;
    failError_ = error;
    failFromThen_ = fromThen;
}

void ModelFileSystem::ClearFaults() {
    operations_ = 0;
    journal_.clear();
    lookUps_.clear();
    // With -1 here Begin ignores failFromThen_, so that flag may keep its old value.
    failAt_ = -1;
    diskFullFrom_ = -1;
    cutAt_ = -1;
    cutNow_ = false;
}

const ModelFileSystem::Entry* ModelFileSystem::Find(const std::string& path) const {
    const auto found = entries_.find(Key(path));
    return found == entries_.end() ? nullptr : &found->second;
}

ModelFileSystem::Entry* ModelFileSystem::At(const std::string& path) {
    const auto found = entries_.find(Key(path));
    return found == entries_.end() ? nullptr : &found->second;
}

// A drive ("C:") is always there.
bool ModelFileSystem::ParentIsFolder(const std::string& path) const {
    // The parent of "C:\INST\A" is looked up as "C:\INST"; that of "C:\INST" is "C:", which has no
    // backslash and counts as present.
    const std::string parent = ParentOf(Key(path));
    if (parent.find('\\') == std::string::npos) return true;
    const auto found = entries_.find(parent);
    return found != entries_.end() && found->second.directory;
}

ModelFileSystem::Error ModelFileSystem::Done(Error error) {
    // Completes the line Begin pushed last, so an operation must come here once at most.
    journal_.back() += error == 0 ? ": done" : ": failed";
    return error;
}

ModelFileSystem::Error ModelFileSystem::Missing(const std::string& path) {
    LookedUp(path);
    // As on Windows, a missing name in a folder that exists is told apart from a missing folder.
    return Done(ParentIsFolder(path) ? FileNotFound : PathNotFound);
}

unsigned long ModelFileSystem::Begin(const std::string& what, bool needsSpace) {
    // Failed operations count too, so an operation's number is also its place in the journal.
    const int index = operations_++;
    journal_.push_back(std::to_string(index) + " " + what);
    cutNow_ = index == cutAt_;
    // The planned fault goes before the full disk, which strikes only operations that need space.
    if (index == failAt_ || (failFromThen_ && failAt_ >= 0 && index > failAt_)) return failError_;
    if (needsSpace && diskFullFrom_ >= 0 && index >= diskFullFrom_) return DiskFull;
    return 0;
}

ModelFileSystem::Error ModelFileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    const Error fault = Begin("enumerate " + pattern, false);
    // The cut is tested before the fault: where both fall on one operation, the run just ends.
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    const std::string folder = Key(ParentOf(pattern));
    const std::string mask = NameOf(pattern);
    const bool byPattern = mask.find_first_of("*?") != std::string::npos;
    if (!ParentIsFolder(pattern)) {
        LookedUp(pattern, byPattern);
        return Done(PathNotFound);
    }
    if (byPattern) LookedUp(pattern, true);
    // The map's order is the names' upper-case order, which is the order the system lists them in.
    bool any = false;
    // The callback runs inside this walk, so it must not remove or rename the entry it is given.
    for (const auto& [key, entry] : entries_) {
        if (ParentOf(key) == folder && Matches(NameOf(entry.path), mask)) {
            any = true;
            each({.name = NameOf(entry.path), .key = NameOf(key), .isDirectory = entry.directory});
        }
        // A twin is listed right after the entry whose key it shares, under its own spelling and
        // the same key.
        for (const Entry& twin : twins_) {
            if (Key(twin.path) == key && ParentOf(key) == folder && Matches(NameOf(twin.path), mask))
                each({.name = NameOf(twin.path), .key = NameOf(key), .isDirectory = twin.directory});
        }
    }
    if (!any && !byPattern) LookedUp(pattern);
    return Done(any ? 0 : FileNotFound);
}

ModelFileSystem::Error ModelFileSystem::GetAttributes(const std::string& path, Attributes& attributes) {
    const Error fault = Begin("attributes " + path, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    const Entry* entry = At(path);
    if (!entry) return Missing(path);
    attributes = {.isDirectory = entry->directory, .readOnly = entry->readOnly};
    return Done(0);
}

ModelFileSystem::Error ModelFileSystem::MakeDirectory(const std::string& path) {
    const Error fault = Begin("make directory " + path, true);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    // A file of that name gives this error as well as a folder.
    if (At(path)) return Done(AlreadyExists);
    LookedUp(path);
    if (!ParentIsFolder(path)) return Done(PathNotFound);
    AddFolder(path);
    return Done(0);
}

ModelFileSystem::Error ModelFileSystem::RenameFile(const std::string& from, const std::string& to) {
    const Error fault = Begin("rename " + from + " -> " + to, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    // A read-only source is no obstacle to a rename.
    Entry* source = At(from);
    if (!source) return Missing(from);
    if (IsLocked(from)) return Done(SharingViolation);
    if (RefusesRenames(from)) return Done(AccessDenied);
    if (HasOtherNamesAt(from)) return Done(HasOtherNames);
    if (!ParentIsFolder(to)) return Missing(to);
    const std::string fromKey = Key(from);
    const std::string toKey = Key(to);
    if (fromKey == toKey) {  // only the letters' case changes
        source->path = to;
        return Done(0);
    }
    if (At(to)) return Done(AlreadyExists);
    LookedUp(to);
    // A folder moves with everything in it.
    Tree moved;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The added backslash keeps "REPORTS2" from moving along with "REPORTS".
        if (it->first == fromKey || it->first.rfind(fromKey + "\\", 0) == 0) {
            Entry entry = it->second;
            entry.path = to + entry.path.substr(from.size());
            // Collected apart, so that the walk doesn't meet the new keys. When a is renamed to b,
            // "A\X" becomes "B\X".
            moved[toKey + it->first.substr(fromKey.size())] = entry;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    entries_.insert(moved.begin(), moved.end());
    return Done(0);
}

// A file at to, unless it is a folder or read-only, goes in the same step as from takes its name.
ModelFileSystem::Error ModelFileSystem::MoveFileOver(const std::string& from, const std::string& to) {
    const Error fault = Begin("move over " + from + " -> " + to, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    const Entry* source = At(from);
    if (!source) return Missing(from);
    if (!ParentIsFolder(to)) return Missing(to);
    if (IsLocked(from) || IsLocked(to)) return Done(SharingViolation);
    const Entry* target = At(to);
    if ((target && HasOtherNamesAt(to)) || (!source->directory && !RefusesRenames(from) && HasOtherNamesAt(from)))
        return Done(HasOtherNames);
    if (source->directory || RefusesRenames(from) || RefusesRenames(to) ||
        (target && (target->directory || target->readOnly)))
        return Done(AccessDenied);
    if (!target) LookedUp(to);
    // Copied before the erase, which ends what source points to; the file's read-only attribute
    // goes with it.
    Entry moved = *source;
    moved.path = to;
    entries_.erase(Key(from));
    entries_[Key(to)] = moved;
    return Done(0);
}

namespace {
// What the model's copy read of its source when it opened it.
struct ModelCopySource : IFileSystem::CopySource {
    std::string path;
    std::string content;
    bool readOnly = false;
};
}  // namespace

ModelFileSystem::Error ModelFileSystem::OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) {
    const Error fault = Begin("open " + from, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    const Entry* entry = At(from);
    if (!entry) return Missing(from);
    if (entry->directory) return Done(AccessDenied);
    if (IsLocked(from)) return Done(SharingViolation);
    auto opened = std::make_unique<ModelCopySource>();
    opened->path = from;
    // The content is taken now, so a later change of the source doesn't alter what WriteCopy
    // writes.
    opened->content = entry->content;
    opened->readOnly = entry->readOnly;
    source = std::move(opened);
    return Done(0);
}

// A fault of the copy's write is the target's refusal; a copy that fails takes back the file it
// created.
ModelFileSystem::Error ModelFileSystem::WriteCopy(CopySource& copySource, const std::string& to) {
    // The cast holds only for a source that OpenCopySource made.
    const auto& source = static_cast<const ModelCopySource&>(copySource);
    const Error fault = Begin("copy " + source.path + " -> " + to, true);
    const std::string& content = source.content;
    Entry* target = At(to);
    const bool targetWritable = target ? !target->directory && !target->readOnly && !IsLocked(to) : ParentIsFolder(to);
    if (cutNow_) {
        // Cut short while it wrote: half of the file is there.
        if (!target && targetWritable) AddFile(to, content.substr(0, content.size() / 2));
        throw Cut{};
    }
    // A full disk is held back until the end: an existing target, a missing folder or a source
    // that fails is reported first.
    if (fault != 0 && fault != DiskFull) return Done(fault);
    if (target) return Done(FileExists);
    LookedUp(to);
    if (!targetWritable) return Done(PathNotFound);
    // Fails past its first block: what it created goes.
    const auto failingRead = failingReads_.find(Key(source.path));
    if (failingRead != failingReads_.end()) return Done(failingRead->second);
    const auto change = changing_.find(Key(source.path));
    if (change != changing_.end()) {
        if (Entry* changed = At(source.path)) changed->content = change->second;
        // The source changes once: a copy opened again reads the new content and isn't stopped by
        // this.
        changing_.erase(change);
        return Done(SourceChanged);
    }
    if (fault == DiskFull) return Done(DiskFull);
    AddFile(to, content, source.readOnly);
    return Done(0);
}

ModelFileSystem::Error ModelFileSystem::RemoveFile(const std::string& path) {
    const Error fault = Begin("delete " + path, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    const Entry* entry = At(path);
    if (!entry) return Missing(path);
    if (entry->directory || RefusesRenames(path)) return Done(AccessDenied);
    if (HasOtherNamesAt(path)) return Done(HasOtherNames);
    // The attribute must be cleared with SetReadOnly before the file can go.
    if (entry->readOnly) return Done(AccessDenied);
    if (IsLocked(path)) return Done(SharingViolation);
    entries_.erase(Key(path));
    return Done(0);
}

ModelFileSystem::Error ModelFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    const Error fault = Begin(std::string(readOnly ? "set" : "clear") + " read-only " + path, false);
    if (cutNow_) throw Cut{};
    if (fault) return Done(fault);
    Entry* entry = At(path);
    if (!entry) return Missing(path);
    if (entry->directory) return Done(AccessDenied);
    if (IsLocked(path)) return Done(SharingViolation);
    // The attribute belongs to the file, so changing it here would change it under the other names
    // too.
    if (HasOtherNamesAt(path)) return Done(HasOtherNames);
    entry->readOnly = readOnly;
    return Done(0);
}
