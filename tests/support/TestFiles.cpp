/*
 * Makes, reads, inspects and removes real files for tests, turning UTF-8 paths into wide ones for
 * the system. A TempFolder clears and makes its folder when it starts and removes it when it ends,
 * through RemoveTree and MakeFolder, which work recursively. Failures to write a file's content
 * mostly surface as exceptions, while the queries answer with false, 0 or an empty result.
 * WaitForFile builds on that: a file not there yet reads as empty and is tried again.
 */
#include "TestFiles.h"

#include "LinuxSide.h"

#include "base/FileStream.h"
#include "base/Handles.h"
#include "base/Utf.h"
#include "base/ErrorText.h"
#include "core/PathRules.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

TempFolder::TempFolder(const std::string& label, const std::string& parent) {
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Process id and counter keep folders apart, between test programs running at once and within
    // one: label "copy" in process 1234 gives "ostrel-copy-1234-1", then a name ending in "-2".
    // GetTempPathW's result already ends in a backslash, so only parent gets one.
    path_ = (parent.empty() ? Utf8FromWide(temp) : parent + "\\") + "ostrel-" + label + "-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    // Process ids are used again, so a folder of this name may be left from an earlier run.
    RemoveTree(path_);
    MakeFolder(path_);
}

// What Windows cannot take away goes from the Linux side, where removal never follows a link: a
// test's links (to a file gone, to a folder, to the folder itself) stay after RemoveTree, and
// the folder with them.
TempFolder::~TempFolder() {
    RemoveTree(path_);
    if (PathExists(path_)) OnLinux("rm -rf " + InQuotes(UnixPath(path_)));
}

void WriteTextFile(const std::string& path, const std::string& content) {
    MakeFolder(DirectoryPart(path));
    const FileStream file(_wfopen(WideFromUtf8(path).c_str(), L"wb"));
    if (!file) throw std::runtime_error("cannot write " + path);
    std::fwrite(content.data(), 1, content.size(), file.get());
}

void WriteFileOfSize(const std::string& path, unsigned long long size, char fill) {
    KernelHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) throw std::runtime_error("cannot write " + path);
    const std::string block(1 << 20, fill);
    for (unsigned long long left = size; left > 0;) {
        // Written in blocks of 1 MiB, the last one cut to what is left: 2.5 MiB goes out as 1, 1
        // and 0.5. Size 0 skips the loop and leaves an empty file.
        const DWORD part = static_cast<DWORD>(std::min<unsigned long long>(left, block.size()));
        DWORD written = 0;
        if (!WriteFile(file.get(), block.data(), part, &written, nullptr) || written != part)
            throw std::runtime_error("cannot write " + path);
        left -= part;
    }
}

std::string ReadTextFile(const std::string& path) {
    std::string content;
    const FileStream file(_wfopen(WideFromUtf8(path).c_str(), L"rb"));
    if (!file) return content;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
    return content;
}

namespace {
DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(WideFromUtf8(path).c_str()); }
}  // namespace

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CopyTestFile(const std::string& from, const std::string& to) {
    return CopyFileW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), FALSE) != FALSE;
}

bool RenameTestFile(const std::string& from, const std::string& to) {
    // Unlike CopyTestFile, this fails when the target exists.
    return MoveFileW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str()) != FALSE;
}

bool IsReadOnly(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

unsigned long long FileIdentity(const std::string& path) {
    // Asks for no access and shares everything, so that a file in use elsewhere can still be
    // identified. A folder gives 0: opening one would need FILE_FLAG_BACKUP_SEMANTICS.
    const KernelHandle file(CreateFileW(WideFromUtf8(path).c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return 0;
    return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

void MakeFolder(const std::string& path) {
    if (path.empty() || PathExists(path)) return;
    const std::string parent = DirectoryPart(path);
    // The recursion ends at a drive's root ("C:\" has 3 characters), at a folder that exists, or
    // where DirectoryPart gives the path itself back.
    if (parent.size() > 3 && parent != path) MakeFolder(parent);
    CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr);
}

void RemoveTree(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Windows refuses to delete a read-only entry. The folder test below uses the attributes read
    // before this change.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(wide.c_str());
        return;
    }
    // RemoveDirectoryW takes only an empty folder, so the entries go first. FolderEntries has
    // closed its search handle by the time it returns; an open one would keep the folder from
    // going.
    for (const std::string& name : FolderEntries(path)) RemoveTree(path + "\\" + name);
    RemoveDirectoryW(wide.c_str());
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const FindHandle find(FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &entry));
    if (!find) return names;
    do {
        const std::string name = Utf8FromWide(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find.get(), &entry));
    // The order in which the system lists entries depends on the file system; sorted, tests can
    // compare lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string SystemErrorText(unsigned long code) { return ErrorTextOf(code); }

std::string ThisProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string text = Utf8FromWide(std::wstring_view(path, length));
    return text.substr(0, text.find_last_of('\\'));
}

std::string WaitForFile(const std::string& path, unsigned timeoutMs, std::size_t minimumSize) {
    const DWORD start = GetTickCount();
    for (;;) {
        std::string content = ReadTextFile(path);
        // The file is read at least once, even with a timeout of 0, and after the timeout the
        // caller gets whatever is there, perhaps less than minimumSize. The unsigned difference
        // stays right when the tick count wraps to 0.
        if (content.size() >= minimumSize || GetTickCount() - start > timeoutMs) return content;
        Sleep(10);
    }
}

// Flushed, so that the disk has allocated the filler's blocks before anything is measured.
void FillDiskLeaving(const std::string& folder, unsigned long long slack) {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExW(WideFromUtf8(folder).c_str(), &free, nullptr, nullptr) || free.QuadPart <= slack)
        throw std::runtime_error("cannot leave " + std::to_string(slack) + " bytes free on the disk of " + folder);
    // With 10,000,000 bytes free and a slack of 4,096, the filler has 9,995,904 bytes. It is held
    // in memory and written by one call whose length is a DWORD, so this is for small disks.
    const std::string filler(static_cast<std::size_t>(free.QuadPart - slack), 'f');
    const KernelHandle file(
        CreateFileW(WideFromUtf8(folder + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr) ||
        written != filler.size() || !FlushFileBuffers(file.get()))
        throw std::runtime_error("cannot fill the disk of " + folder);
}
