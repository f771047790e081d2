#include "SameOpsRun.h"

#include "base/Handles.h"
#include "core/NamedFiles.h"

#include <windows.h>

#include <vector>

namespace {

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

template <typename Each>
void Enumerate(const std::string& pattern, Each each) {
    WIN32_FIND_DATAA entry;
    const FindHandle find(FindFirstFileA(pattern.c_str(), &entry));
    if (!find) return;
    do {
        each(entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
}

// The least a flushed copy takes: one read and one write handle, a large buffer, one flush.
bool CopyFlushed(const std::string& source, const std::string& target) {
    const KernelHandle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from) return false;
    const KernelHandle to(
        CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) return false;
    static std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(from.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        if (!WriteFile(to.get(), buffer.data(), got, &written, nullptr) || written != got) return false;
    }
    return FlushFileBuffers(to.get()) != FALSE;
}

void Replace(const std::string& source, const std::string& target, const std::string& backup, bool flush) {
    if (IsFile(backup) && IsFile(target) && IsFile(source)) DeleteFileA(backup.c_str());
    const bool backupMade = MoveFileA(target.c_str(), backup.c_str()) != FALSE;
    if (flush ? CopyFlushed(source, target) : CopyFileA(source.c_str(), target.c_str(), FALSE) != FALSE) {
        DeleteFileA(backup.c_str());
    } else {
        if (backupMade) DeleteFileA(target.c_str());
        MoveFileA(backup.c_str(), target.c_str());
    }
}

}  // namespace

// The protected replacement's steps as the design words them, written out here on purpose rather
// than taken from core/UpdateRun: the updater is measured against them, so a look-up that the
// updater adds or saves shows in the comparison instead of moving the yardstick with it. Only the
// list of files is shared.
void RunSameOperations(const std::string& appDir, const std::string& sourceDir, bool flush) {
    // The updater counts the templates first, for its gauge.
    const std::string pattern = sourceDir + "Reports\\*.fr3";
    int templates = 0;
    Enumerate(pattern, [&](const char*) { ++templates; });

    const std::string installedTemplates = appDir + "Reports\\";
    if (!IsDirectory(installedTemplates)) CreateDirectoryA(installedTemplates.c_str(), nullptr);

    Enumerate(pattern, [&](const char* name) {
        Replace(sourceDir + "Reports\\" + name, installedTemplates + name, installedTemplates + "_" + name, flush);
    });
    for (const NamedFile& file : NamedFiles) {
        const std::string target = appDir + file.subfolder;
        Replace(sourceDir + file.subfolder + file.name, target + file.name, target + "_" + file.name, flush);
    }
}
