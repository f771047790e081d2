#include "FaultyFileSystem.h"

#include "TestFiles.h"

#include <windows.h>

bool FaultyFileSystem::Fails(const std::string& description, bool needsSpace) {
    const int index = static_cast<int>(operations_.size());
    operations_.push_back(description);
    bool fails = false;
    switch (mode_) {
        case Mode::None: break;
        case Mode::Single: fails = index == failAt_; break;
        case Mode::FromThen: fails = index >= failAt_; break;
        case Mode::DiskFull: fails = index >= failAt_ && needsSpace; break;
    }
    if (fails) {
        failed_.push_back(description);
        SetLastError(error_);
    }
    return fails;
}

void FaultyFileSystem::Enumerate(const std::string& pattern, const EachEntry& each) {
    if (Fails("enumerate " + pattern, false)) return;
    real_.Enumerate(pattern, each);
}

bool FaultyFileSystem::IsDirectory(const std::string& path) {
    return !Fails("is directory " + path, false) && real_.IsDirectory(path);
}

bool FaultyFileSystem::IsFile(const std::string& path) {
    return !Fails("is file " + path, false) && real_.IsFile(path);
}

bool FaultyFileSystem::MakeDirectory(const std::string& path) {
    return !Fails("make directory " + path, true) && real_.MakeDirectory(path);
}

bool FaultyFileSystem::RenameFile(const std::string& from, const std::string& to) {
    return !Fails("rename " + from + " -> " + to, false) && real_.RenameFile(from, to);
}

bool FaultyFileSystem::Copy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                            unsigned long& error) {
    if (!Fails("copy " + from + " -> " + to, true)) return real_.Copy(from, to, beforeWriting, error);
    FailCopy(from, to, beforeWriting, error);
    return false;
}

// A copy made to fail fails as its target would: once its source is open and it has made room,
// taking back the file it created. On a full disk, a file that it wrote over keeps what it got,
// as the system's copy does.
void FaultyFileSystem::FailCopy(const std::string& from, const std::string& to, const BeforeWriting& beforeWriting,
                                unsigned long& error) {
    const Existing existing = beforeWriting();
    const std::string source = ReadTextFile(from);
    if (error_ == ERROR_DISK_FULL && existing == Existing::Replace && real_.IsFile(to) && !source.empty())
        WriteTextFile(to, source.substr(0, source.size() / 2));
    error = error_;
}

bool FaultyFileSystem::RemoveFile(const std::string& path) {
    return !Fails("delete " + path, false) && real_.RemoveFile(path);
}

bool FaultyFileSystem::ClearReadOnly(const std::string& path) {
    return !Fails("clear read-only " + path, false) && real_.ClearReadOnly(path);
}

bool FaultyFileSystem::SetReadOnly(const std::string& path) {
    return !Fails("set read-only " + path, false) && real_.SetReadOnly(path);
}
