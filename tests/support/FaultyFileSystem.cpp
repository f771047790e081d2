/*
 * Puts a recorder in front of the real file operations that can also make them fail. Each
 * operation hands its description to Fails, which gives it the next number, records it and decides
 * its fate. An error ends the operation before real_ is asked; otherwise the call goes on
 * unchanged. One count runs over all kinds of operation, so a test can read the order from
 * Operations after a clean run and then pick an index to fail.
 */
#include "FaultyFileSystem.h"

#include "TestFiles.h"

#include <windows.h>

namespace {
// The real source, and its path for the record.
struct RecordedSource : IFileSystem::CopySource {
    std::string path;
    // Owned here, so the real source goes away together with its wrapper.
    std::unique_ptr<IFileSystem::CopySource> real;
};
}  // namespace

IFileSystem::Error FaultyFileSystem::Fails(const std::string& description, bool needsSpace) {
    // Taken before the description is added, so the first operation has index 0.
    const int index = static_cast<int>(operations_.size());
    operations_.push_back(description);
    bool fails = false;
    switch (mode_) {
        case Mode::None: break;
        case Mode::Single: fails = index == failAt_; break;
        case Mode::FromThen: fails = index >= failAt_; break;
        // With failAt_ 3, a rename at 4 still goes through, while a copy or a new folder at 4
        // fails.
        case Mode::DiskFull: fails = index >= failAt_ && needsSpace; break;
    }
    const auto also = alsoFailing_.find(index);
    if (!fails && also == alsoFailing_.end()) return 0;
    failed_.push_back(description);
    // When both apply, the mode's error wins. The iterator is read only if the mode let the
    // operation pass, and then the check above has shown that it points at an entry.
    return fails ? error_ : also->second;
}

IFileSystem::Error FaultyFileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    if (const Error error = Fails("enumerate " + pattern, false)) return error;
    return real_.Enumerate(pattern, each);
}

IFileSystem::Error FaultyFileSystem::GetAttributes(const std::string& path, Attributes& attributes) {
    if (const Error error = Fails("attributes " + path, false)) return error;
    return real_.GetAttributes(path, attributes);
}

IFileSystem::Error FaultyFileSystem::MakeDirectory(const std::string& path) {
    if (const Error error = Fails("make directory " + path, true)) return error;
    return real_.MakeDirectory(path);
}

IFileSystem::Error FaultyFileSystem::RenameFile(const std::string& from, const std::string& to) {
    if (const Error error = Fails("rename " + from + " -> " + to, false)) return error;
    return real_.RenameFile(from, to);
}

IFileSystem::Error FaultyFileSystem::MoveFileOver(const std::string& from, const std::string& to) {
    if (const Error error = Fails("move over " + from + " -> " + to, false)) return error;
    return real_.MoveFileOver(from, to);
}

IFileSystem::Error FaultyFileSystem::OpenCopySource(const std::string& from, std::unique_ptr<CopySource>& source) {
    if (const Error error = Fails("open " + from, false)) return error;
    auto recorded = std::make_unique<RecordedSource>();
    recorded->path = from;
    // On failure the caller's source stays as it was, since it is set only after the real open
    // worked.
    if (const Error error = real_.OpenCopySource(from, recorded->real)) return error;
    source = std::move(recorded);
    return 0;
}

IFileSystem::Error FaultyFileSystem::WriteCopy(CopySource& source, const std::string& to) {
    // The cast is unchecked: source must come from this class's OpenCopySource.
    auto& recorded = static_cast<RecordedSource&>(source);
    if (Fails("copy " + recorded.path + " -> " + to, true)) return FailCopy();
    return real_.WriteCopy(*recorded.real, to);
}

// A write made to fail fails as its target would, having created nothing.
IFileSystem::Error FaultyFileSystem::FailCopy() const { return error_; }

IFileSystem::Error FaultyFileSystem::RemoveFile(const std::string& path) {
    if (const Error error = Fails("delete " + path, false)) return error;
    return real_.RemoveFile(path);
}

IFileSystem::Error FaultyFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    if (const Error error = Fails(std::string(readOnly ? "set" : "clear") + " read-only " + path, false)) return error;
    return real_.SetReadOnly(path, readOnly);
}
