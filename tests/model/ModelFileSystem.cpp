#include "ModelFileSystem.h"

namespace {

constexpr unsigned long FileNotFound = 2;
constexpr unsigned long PathNotFound = 3;
constexpr unsigned long AccessDenied = 5;
constexpr unsigned long SharingViolation = 32;
constexpr unsigned long FileExists = 80;
constexpr unsigned long DiskFull = 112;

std::string ParentOf(const std::string& key) {
    const auto slash = key.find_last_of('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// "*" stands for any run of characters, "?" for one; letter case is ignored.
bool Matches(const std::string& name, const std::string& mask) {
    if (mask.empty()) return name.empty();
    if (mask[0] == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(name.substr(skip), mask.substr(1))) return true;
        }
        return false;
    }
    return !name.empty() && (mask[0] == '?' || ModelFileSystem::Key(name.substr(0, 1)) == ModelFileSystem::Key(mask.substr(0, 1))) &&
           Matches(name.substr(1), mask.substr(1));
}

}  // namespace

std::string ModelFileSystem::Key(const std::string& path) {
    std::string key = path;
    while (key.size() > 1 && key.back() == '\\') key.pop_back();
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void ModelFileSystem::AddFolder(const std::string& path) { entries_[Key(path)] = {path, true, "", false}; }

void ModelFileSystem::AddFile(const std::string& path, const std::string& content, bool readOnly) {
    entries_[Key(path)] = {path, false, content, readOnly};
}

void ModelFileSystem::FailAt(int index, unsigned long error, bool fromThen) {
    failAt_ = index;
    failError_ = error;
    failFromThen_ = fromThen;
}

void ModelFileSystem::ClearFaults() {
    operations_ = 0;
    journal_.clear();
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
    const std::string parent = ParentOf(Key(path));
    if (parent.find('\\') == std::string::npos) return true;
    const auto found = entries_.find(parent);
    return found != entries_.end() && found->second.directory;
}

bool ModelFileSystem::Done(bool succeeded) {
    journal_.back() += succeeded ? ": done" : ": failed";
    return succeeded;
}

unsigned long ModelFileSystem::Begin(const std::string& what, bool needsSpace) {
    const int index = operations_++;
    journal_.push_back(std::to_string(index) + " " + what);
    cutNow_ = index == cutAt_;
    if (index == failAt_ || (failFromThen_ && failAt_ >= 0 && index > failAt_)) return failError_;
    if (needsSpace && diskFullFrom_ >= 0 && index >= diskFullFrom_) return DiskFull;
    return 0;
}

void ModelFileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    const bool failed = Begin("enumerate " + pattern, false) != 0;
    if (cutNow_) throw Cut{};
    if (failed) return;
    const std::string folder = Key(ParentOf(pattern));
    const std::string mask = NameOf(pattern);
    // The map's order is the names' upper-case order, which is the order the system lists them in.
    for (const auto& [key, entry] : entries_) {
        if (ParentOf(key) == folder && Matches(NameOf(entry.path), mask)) each(NameOf(entry.path), entry.directory);
    }
}

bool ModelFileSystem::IsDirectory(const std::string& path) {
    const bool failed = Begin("is directory " + path, false) != 0;
    if (cutNow_) throw Cut{};
    const Entry* entry = At(path);
    return !failed && entry && entry->directory;
}

bool ModelFileSystem::IsFile(const std::string& path) {
    const bool failed = Begin("is file " + path, false) != 0;
    if (cutNow_) throw Cut{};
    const Entry* entry = At(path);
    return !failed && entry && !entry->directory;
}

bool ModelFileSystem::MakeDirectory(const std::string& path) {
    const bool failed = Begin("make directory " + path, true) != 0;
    if (cutNow_) throw Cut{};
    if (failed || At(path) || !ParentIsFolder(path)) return Done(false);
    AddFolder(path);
    return Done(true);
}

bool ModelFileSystem::RenameFile(const std::string& from, const std::string& to) {
    const bool failed = Begin("rename " + from + " -> " + to, false) != 0;
    if (cutNow_) throw Cut{};
    Entry* source = At(from);
    if (failed || !source || IsLocked(from) || !ParentIsFolder(to)) return Done(false);
    const std::string fromKey = Key(from);
    const std::string toKey = Key(to);
    if (fromKey == toKey) {  // only the letters' case changes
        source->path = to;
        return Done(true);
    }
    if (At(to)) return Done(false);
    // A folder moves with everything in it.
    Tree moved;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first == fromKey || it->first.rfind(fromKey + "\\", 0) == 0) {
            Entry entry = it->second;
            entry.path = to + entry.path.substr(from.size());
            moved[toKey + it->first.substr(fromKey.size())] = entry;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    entries_.insert(moved.begin(), moved.end());
    return Done(true);
}

// The source is opened and read first: a copy that cannot read it fails before it makes room. A
// fault comes after that, as the target's refusal.
bool ModelFileSystem::Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                           unsigned long& error) {
    const unsigned long fault = Begin("copy " + from + " -> " + to, true);
    const bool cut = cutNow_;
    const std::size_t line = journal_.size() - 1;  // making room adds lines of its own
    const auto done = [&](bool succeeded) {
        journal_[line] += succeeded ? ": done" : ": failed";
        return succeeded;
    };
    const Entry* source = At(from);
    if (cut && (!source || source->directory || IsLocked(from))) throw Cut{};
    if (!source) {
        error = ParentIsFolder(from) ? FileNotFound : PathNotFound;
        return done(false);
    }
    if (source->directory) {
        error = AccessDenied;
        return done(false);
    }
    if (IsLocked(from)) {
        error = SharingViolation;
        return done(false);
    }
    const std::string content = source->content;
    const bool readOnly = source->readOnly;
    const Existing existing = beforeWriting();
    Entry* target = At(to);
    const bool targetWritable = target ? !target->directory && !target->readOnly && !IsLocked(to) : ParentIsFolder(to);
    if (cut) {
        // Cut short while it wrote: half of the file is there.
        if (targetWritable && (!target || existing == Existing::Replace)) {
            if (target) writtenOverInPart_.insert(Key(to));
            AddFile(target ? target->path : to, content.substr(0, content.size() / 2));
        }
        throw Cut{};
    }
    if (fault != 0 && fault != DiskFull) {
        error = fault;
        return done(false);
    }
    if (target && existing == Existing::Fail) {
        error = FileExists;
        return done(false);
    }
    if (!targetWritable) {
        error = !target ? PathNotFound : IsLocked(to) ? SharingViolation : AccessDenied;
        return done(false);
    }
    if (fault == DiskFull) {
        // The copy takes back a file it created; one it wrote over keeps what it got.
        if (target) {
            target->content = content.substr(0, content.size() / 2);
            writtenOverInPart_.insert(Key(to));
        }
        error = DiskFull;
        return done(false);
    }
    AddFile(target ? target->path : to, content, readOnly);
    return done(true);
}

bool ModelFileSystem::RemoveFile(const std::string& path) {
    const bool failed = Begin("delete " + path, false) != 0;
    if (cutNow_) throw Cut{};
    const Entry* entry = At(path);
    if (failed || !entry || entry->directory || entry->readOnly || IsLocked(path)) return Done(false);
    entries_.erase(Key(path));
    return Done(true);
}

bool ModelFileSystem::ClearReadOnly(const std::string& path) {
    const bool failed = Begin("clear read-only " + path, false) != 0;
    if (cutNow_) throw Cut{};
    Entry* entry = At(path);
    if (failed || !entry || entry->directory || !entry->readOnly || IsLocked(path)) return Done(false);
    entry->readOnly = false;
    return Done(true);
}

bool ModelFileSystem::SetReadOnly(const std::string& path) {
    const bool failed = Begin("set read-only " + path, false) != 0;
    if (cutNow_) throw Cut{};
    Entry* entry = At(path);
    if (failed || !entry || entry->directory) return Done(false);
    entry->readOnly = true;
    return Done(true);
}

