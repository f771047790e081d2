#include "FolderView.h"

#include "PathRules.h"
#include "system/CodePage.h"

void FolderView::Read(IFileSystem& files, const std::string& root, const std::string& subfolder) {
    const std::string pattern = CombinePath(CombinePath(root, subfolder), "*");
    files.Enumerate(pattern, [&](const std::string& name, bool isDirectory) {
        Set(CombinePath(subfolder, name), isDirectory ? Entry::Directory : Entry::File);
    });
}

FolderView::Entry FolderView::Find(const std::string& path) const {
    const auto found = entries_.find(FoldedName(path));
    return found == entries_.end() ? Entry::None : found->second;
}

void FolderView::Set(const std::string& path, Entry entry) {
    if (entry == Entry::None)
        entries_.erase(FoldedName(path));
    else
        entries_[FoldedName(path)] = entry;
}
