/*
 * Keeps an in-memory picture of a folder tree, looked up by folded key. ReadOnce fills it a folder
 * at a time through Add, and Set then records what later operations change. Find answers from the
 * map alone, without asking the system.
 */
#include "FolderView.h"

#include "PathRules.h"

RelativePath InFolder(const RelativePath& folder, const IFileSystem::Listed& entry) {
    return {CombinePath(folder.path, entry.name), CombinePath(folder.key, entry.key)};
}

// Folding keeps every "\" where it is, so the key splits where the path does.
RelativePath FolderPartOf(const RelativePath& relative) {
    const std::size_t slash = relative.path.find_last_of('\\');
    if (slash == std::string::npos) return {};
    // "Reports\a.fr3" gives "Reports\": path and key are each cut after their own last backslash.
    return {relative.path.substr(0, slash + 1), relative.key.substr(0, relative.key.find_last_of('\\') + 1)};
}

IFileSystem::Error FolderView::ReadOnce(IFileSystem& files, const std::string& root, const RelativePath& subfolder) {
    // A failed listing is remembered too: its error is given again without another try.
    if (const auto read = foldersRead_.find(subfolder.key); read != foldersRead_.end()) return read->second;
    const std::string pattern = CombinePath(CombinePath(root, subfolder.path), "*");
    const IFileSystem::Error error = files.Enumerate(pattern, [&](const IFileSystem::Listed& entry) {
        Add(InFolder(subfolder, entry), entry.isDirectory ? Entry::Directory : Entry::File);
    });
    foldersRead_.emplace(subfolder.key, error);
    return error;
}

void FolderView::Add(const RelativePath& path, Entry entry) {
    // The first entry of a key stays; a second one only marks the key as shared.
    if (!entries_.emplace(path.key, entry).second) shared_.insert(path.key);
}

FolderView::Entry FolderView::Find(const RelativePath& path) const {
    const auto found = entries_.find(path.key);
    return found == entries_.end() ? Entry::None : found->second;
}

void FolderView::Set(const RelativePath& path, Entry entry) {
    // Absence stands for None, so nothing is stored for it. A shared mark on the key stays.
    if (entry == Entry::None)
        entries_.erase(path.key);
    else
        entries_[path.key] = entry;
}
