#include "InstalledFiles.h"

#include "PathRules.h"

#include <utility>

InstalledFiles::InstalledFiles(IFileSystem& files, std::string appDir) : files_(files), appDir_(std::move(appDir)) {}

std::string InstalledFiles::PathOf(const std::string& relative) const { return CombinePath(appDir_, relative); }

void InstalledFiles::ReadFolderOf(const RelativePath& relative) {
    view_.ReadOnce(files_, appDir_, FolderPartOf(relative));
}

InstalledFiles::Entry InstalledFiles::Find(const RelativePath& relative) {
    ReadFolderOf(relative);
    return view_.Find(relative);
}

bool InstalledFiles::IsShared(const RelativePath& relative) {
    ReadFolderOf(relative);
    return view_.IsShared(relative);
}

InstalledFiles::Error InstalledFiles::Rename(const RelativePath& from, const RelativePath& to) {
    if (const Error error = files_.RenameFile(PathOf(from.path), PathOf(to.path))) return error;
    const Entry moved = view_.Find(from);
    view_.Set(to, moved == Entry::None ? Entry::File : moved);
    view_.Set(from, Entry::None);
    return 0;
}

InstalledFiles::Error InstalledFiles::MoveOver(const RelativePath& from, const RelativePath& to) {
    if (const Error error =
            EvenIfReadOnly(PathOf(to.path), [&] { return files_.MoveFileOver(PathOf(from.path), PathOf(to.path)); }))
        return error;
    view_.Set(to, Entry::File);
    view_.Set(from, Entry::None);
    return 0;
}

InstalledFiles::Error InstalledFiles::Write(IFileSystem::CopySource& source, const RelativePath& relative) {
    const Error error = files_.WriteCopy(source, PathOf(relative.path));
    if (error == 0 || IFileSystem::IsExistsError(error)) view_.Set(relative, Entry::File);
    return error;
}

// Files installed from read-only media carry the attribute, and so do their backups: a backup
// that stayed for it would block the rename of every later update, and an installed file the
// move of its new version over it. One that cannot be deleted or replaced all the same (another
// program holds it open) keeps its attribute.
template <typename Call>
InstalledFiles::Error InstalledFiles::EvenIfReadOnly(const std::string& path, Call call) {
    Error error = call();
    IFileSystem::Attributes attributes;
    if (error != 0 && files_.GetAttributes(path, attributes) == 0 && !attributes.isDirectory && attributes.readOnly &&
        files_.SetReadOnly(path, false) == 0) {
        error = call();
        if (error != 0) files_.SetReadOnly(path, true);
    }
    return error;
}

InstalledFiles::Error InstalledFiles::Remove(const RelativePath& relative) {
    const std::string path = PathOf(relative.path);
    const Error error = EvenIfReadOnly(path, [&] { return files_.RemoveFile(path); });
    if (error == 0) view_.Set(relative, Entry::None);
    return error;
}
