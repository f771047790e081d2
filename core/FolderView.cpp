#include "FolderView.h"

#include "CodePage.h"
#include "PathRules.h"

FolderView::FolderView(IFileSystem& files, const std::string& folder, unsigned codePage) : codePage_(codePage) {
    files.Enumerate(CombinePath(folder, "*", codePage), [&](const std::string& name, bool isDirectory) {
        Set(name, isDirectory ? Entry::Directory : Entry::File);
    });
}

FolderView::Entry FolderView::Find(const std::string& name) const {
    const auto found = entries_.find(FoldedName(name, codePage_));
    return found == entries_.end() ? Entry::None : found->second;
}

void FolderView::Set(const std::string& name, Entry entry) {
    if (entry == Entry::None)
        entries_.erase(FoldedName(name, codePage_));
    else
        entries_[FoldedName(name, codePage_)] = entry;
}
