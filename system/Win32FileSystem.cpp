#include "Win32FileSystem.h"

#include "CodePage.h"
#include "OwnEntry.h"
#include "base/Handles.h"
#include "base/Utf.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// Every name goes to the system as it is (the W functions): the A ones would turn a character
// that the ANSI code page lacks into "?" or into a look-alike, which may name another real file.
namespace {

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

IFileSystem::Error Result(BOOL succeeded) { return succeeded ? 0 : GetLastError(); }

// Small enough to stay in the processor's own cache between the read that fills it and the write
// that empties it: with 1 MiB, copies of files of tens of MiB ran at a fraction of the speed
// whenever the machine was busy (cp takes 256 KiB too).
constexpr DWORD CopyBufferSize = 256 << 10;
// A source that gives a block slowly (a share over a slow network, which serves a read in several
// requests) is read on in small blocks, so that the window, which runs its messages between the
// blocks, waits about as long as one request takes.
constexpr std::chrono::milliseconds SlowBlock{50};
constexpr DWORD SlowSourceBlockSize = 64 << 10;
// The new version's folder may name a pipe (\\.\pipe\...): its server may learn who the updater is,
// never act as it.
constexpr DWORD NewFileOpenFlags = FILE_FLAG_SEQUENTIAL_SCAN | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
constexpr DWORD CopiedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// What a copy takes from its source and checks again after it. Asked for by class, not with
// GetFileInformationByHandle: that one also asks for the volume's serial number, which Wine
// answers through its mount manager, another process, twice a call.
struct FileState {
    DWORD attributes = 0;
    LARGE_INTEGER lastWrite{};
    ULONGLONG size = 0;
};

DWORD GetState(HANDLE file, FileState& state) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return GetLastError();
    state = {basic.FileAttributes, basic.LastWriteTime, static_cast<ULONGLONG>(standard.EndOfFile.QuadPart)};
    return 0;
}

// The open source of a copy, with its first block in the buffer.
class Win32CopySource : public IFileSystem::CopySource {
public:
    KernelHandle file;
    FileState state;  // when it was opened
    std::vector<char> buffer;
    DWORD got = 0;                 // bytes in buffer, from the file's start while firstBlockReady
    bool firstBlockReady = false;  // a write takes the first block and reads on
    bool slow = false;             // a read took long: the rest comes in small blocks
    ULONGLONG position = 0;        // bytes read since the file's start

    DWORD Read() { return Read(slow ? SmallBlock() : static_cast<DWORD>(buffer.size())); }
    // The first block is a small one, so that a slow source shows itself before the window has
    // waited for more than one small block.
    DWORD ReadFirst() { return Read(SmallBlock()); }
    // The first block again, for a write after one that failed.
    DWORD Rewind() {
        if (firstBlockReady) return 0;
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return GetLastError();
        position = 0;
        const DWORD error = ReadFirst();
        firstBlockReady = error == 0;
        return error;
    }

private:
    DWORD SmallBlock() const { return std::min(static_cast<DWORD>(buffer.size()), SlowSourceBlockSize); }
    // No more than the file had left when it was opened, until the read that finds its end: Wine
    // reads on after a short read until it finds the end, and on a slow share each of those reads
    // takes as long as the first. Timed with the performance counter: under Wine the tick count
    // moves only now and then.
    DWORD Read(DWORD size) {
        if (position < state.size) size = static_cast<DWORD>(std::min<ULONGLONG>(size, state.size - position));
        const auto start = std::chrono::steady_clock::now();
        const DWORD error = ReadFile(file.get(), buffer.data(), size, &got, nullptr) ? 0 : GetLastError();
        slow = slow || std::chrono::steady_clock::now() - start > SlowBlock;
        position += got;
        return error;
    }
};

// Another program may write the new file while it is copied, also one beyond Windows' sharing
// (a Linux or NAS server, a sync tool): the copy is whole only when it got the size the file had
// when it was opened, and the file still has that size and last-write time.
bool ChangedSinceOpened(const Win32CopySource& source, ULONGLONG copied) {
    FileState now;
    return copied != source.state.size || GetState(source.file.get(), now) != 0 || now.size != source.state.size ||
           now.lastWrite.QuadPart != source.state.lastWrite.QuadPart;
}

// Opens the entry at path itself, shared as the system's own calls share it, for an act through
// the handle: a link is opened as itself, and refused with the name of a file that has other
// names too, which the act would reach. A folder is refused as the system refuses to delete one.
IFileSystem::Error OpenOwnFile(const std::wstring& path, DWORD access, DWORD flags, KernelHandle& file) {
    file.reset(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, nullptr, OPEN_EXISTING,
                           OwnEntryFlag | flags, nullptr));
    if (!file) return GetLastError();
    return HasThisNameOnly(file.get()) ? 0 : IFileSystem::HasOtherNames;
}

// Renames the file that handle holds to to, over a file there where replace.
IFileSystem::Error RenameThrough(HANDLE handle, const std::wstring& to, bool replace) {
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(to.size()) * sizeof(wchar_t);
    std::copy(to.begin(), to.end(), rename->FileName);
    return Result(SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())));
}

// Deletes the file that handle created, whatever name the system now gives it.
IFileSystem::Error DeleteThrough(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return Result(SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition));
}

}  // namespace

IFileSystem::Error Win32FileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(Wide(pattern).c_str(), &entry));
    if (!find) return GetLastError();
    do {
        std::string name = Utf8FromWide(entry.cFileName);
        std::string key = FoldedName(name);
        each({std::move(name), std::move(key), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find.get(), &entry));
    return 0;
}

IFileSystem::Error Win32FileSystem::GetAttributes(const std::string& path, Attributes& attributes) {
    const DWORD found = GetFileAttributesW(Wide(path).c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return GetLastError();
    attributes.isDirectory = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
    attributes.readOnly = (found & FILE_ATTRIBUTE_READONLY) != 0;
    return 0;
}

IFileSystem::Error Win32FileSystem::MakeDirectory(const std::string& path) {
    return Result(CreateDirectoryW(Wide(path).c_str(), nullptr));
}

// Renames, moves over, deletions and attribute changes act through a handle of the entry itself:
// the name checked is the name acted on.
IFileSystem::Error Win32FileSystem::RenameFile(const std::string& from, const std::string& to) {
    KernelHandle file;
    if (const Error error = OpenOwnFile(Wide(from), DELETE, 0, file)) return error;
    return RenameThrough(file.get(), Wide(to), false);
}

// The replacement is written through to the disk before the call returns: the new file is flushed
// already, and the backup's deletion that follows must not reach the disk first. A file that has
// other names is not replaced either; a rename replaces a name, never what a link at it points to.
IFileSystem::Error Win32FileSystem::MoveFileOver(const std::string& from, const std::string& to) {
    const std::wstring target = Wide(to);
    KernelHandle replaced;
    if (const Error error = OpenOwnFile(target, 0, 0, replaced); error == HasOtherNames) return error;
    replaced.reset();
    KernelHandle file;
    if (const Error error = OpenOwnFile(Wide(from), DELETE, FILE_FLAG_WRITE_THROUGH, file)) return error;
    return RenameThrough(file.get(), target, true);
}

IFileSystem::Error Win32FileSystem::OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) {
    auto opened = std::make_unique<Win32CopySource>();
    // A source that another program writes to, or that is the target itself, is not opened.
    opened->file.reset(CreateFileW(Wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, NewFileOpenFlags, nullptr));
    if (!opened->file) return GetLastError();
    if (const DWORD error = GetState(opened->file.get(), opened->state)) return error;
    // A file smaller than the buffer takes one of its own size, never an empty one.
    opened->buffer.resize(static_cast<std::size_t>(std::min<ULONGLONG>(CopyBufferSize, opened->state.size + 1)));
    if (const DWORD error = opened->ReadFirst()) return error;
    opened->firstBlockReady = true;
    source = std::move(opened);
    return 0;
}

IFileSystem::Error Win32FileSystem::WriteCopy(CopySource& copySource, const std::string& to) {
    auto& source = static_cast<Win32CopySource&>(copySource);
    if (const DWORD error = source.Rewind()) return error;
    source.firstBlockReady = false;
    const DWORD attributes = source.state.attributes & CopiedAttributes;
    // Read-only only at the end: a read-only file could not be deleted should the copy fail.
    const DWORD createdWith =
        (attributes & ~FILE_ATTRIBUTE_READONLY) ? attributes & ~FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;

    KernelHandle target(
        CreateFileW(Wide(to).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, createdWith, nullptr));
    if (!target) return GetLastError();
    const auto fail = [&](DWORD error) {
        DeleteThrough(target.get());
        return error;
    };

    ULONGLONG copied = 0;
    while (source.got > 0) {
        DWORD written = 0;
        if (!WriteFile(target.get(), source.buffer.data(), source.got, &written, nullptr)) return fail(GetLastError());
        if (written != source.got) return fail(ERROR_DISK_FULL);
        copied += written;
        // A large file or a slow share would otherwise keep the window from its messages for the
        // whole copy. From a slow source the read that finds the end is waited for on its own too,
        // so that the window never waits for two reads.
        if (pace_ && (copied < source.state.size || source.slow)) pace_->Copied(copied, source.state.size);
        if (const DWORD error = source.Read()) return fail(error);
    }
    if (ChangedSinceOpened(source, copied)) return fail(SourceChanged);
    // The new file is on the disk before the run deletes its backup: otherwise a power cut in the
    // next seconds could leave it empty or partial, with the backup gone. Flushed before it turns
    // read-only, so that a failed flush can still take the file back.
    if (!FlushFileBuffers(target.get())) return fail(GetLastError());
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime = source.state.lastWrite;
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(target.get(), FileBasicInfo, &basic, sizeof basic)) return fail(GetLastError());
    return 0;
}

IFileSystem::Error Win32FileSystem::RemoveFile(const std::string& path) {
    KernelHandle file;
    if (const Error error = OpenOwnFile(Wide(path), DELETE, 0, file)) return error;
    return DeleteThrough(file.get());
}

IFileSystem::Error Win32FileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    KernelHandle file;
    if (const Error error = OpenOwnFile(Wide(path), FILE_WRITE_ATTRIBUTES, 0, file)) return error;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) return GetLastError();
    const DWORD attributes = basic.FileAttributes;
    const DWORD changed = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
    // Times of 0 stay as they are; attributes of 0 would too, so none is FILE_ATTRIBUTE_NORMAL.
    FILE_BASIC_INFO set{};
    set.FileAttributes = changed ? changed : FILE_ATTRIBUTE_NORMAL;
    return Result(SetFileInformationByHandle(file.get(), FileBasicInfo, &set, sizeof set));
}
