#include "InstalledFiles.h"

#include "PathRules.h"

#include <algorithm>
#include <utility>

InstalledFiles::InstalledFiles(IFileSystem& files, std::string appDir) : files_(files), appDir_(std::move(appDir)) {}

std::string InstalledFiles::PathOf(const std::string& relative) const { return CombinePath(appDir_, relative); }

void InstalledFiles::ReadFolderOf(const std::string& relative) {
    const std::size_t slash = relative.find_last_of('\\');
    const std::string subfolder = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
    if (std::find(foldersRead_.begin(), foldersRead_.end(), subfolder) != foldersRead_.end()) return;
    view_.Read(files_, appDir_, subfolder);
    foldersRead_.push_back(subfolder);
}

InstalledFiles::Entry InstalledFiles::Find(const std::string& relative) {
    ReadFolderOf(relative);
    return view_.Find(relative);
}

bool InstalledFiles::Rename(const std::string& from, const std::string& to) {
    if (!files_.RenameFile(PathOf(from), PathOf(to))) return false;
    const Entry moved = view_.Find(from);
    view_.Set(to, moved == Entry::None ? Entry::File : moved);
    view_.Set(from, Entry::None);
    return true;
}

bool InstalledFiles::Copy(const std::string& source, const std::string& relative,
                          const IFileSystem::BeforeWriting& beforeWriting, unsigned long& error) {
    bool madeRoom = false;
    IFileSystem::Existing existing = IFileSystem::Existing::Replace;
    const auto makeRoom = [&] {
        madeRoom = true;
        existing = beforeWriting();
        return existing;
    };
    if (files_.Copy(source, PathOf(relative), makeRoom, error)) {
        view_.Set(relative, Entry::File);
        return true;
    }
    if (madeRoom && existing == IFileSystem::Existing::Fail && IFileSystem::IsExistsError(error))
        view_.Set(relative, Entry::File);
    return false;
}

// Files installed from read-only media carry the attribute, and so do their backups: a backup
// that stayed for it would block the rename of every later update. One that cannot be deleted
// all the same (another program holds it open) keeps its attribute.
void InstalledFiles::RemoveForGood(const std::string& relative) {
    const std::string path = PathOf(relative);
    if (files_.RemoveFile(path)) {
        view_.Set(relative, Entry::None);
    } else if (files_.ClearReadOnly(path)) {
        if (files_.RemoveFile(path))
            view_.Set(relative, Entry::None);
#if !defined(OSTREL_MUTANT_READ_ONLY_NOT_RESTORED)  // mutant: a read-only attribute, cleared for a deletion that fails, not set again
        else
            files_.SetReadOnly(path);
#endif
    }
}
