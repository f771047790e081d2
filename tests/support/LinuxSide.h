#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The Linux side of the machine that Wine runs on, for tests that make there what Windows
// cannot: names that differ only in letter case, links, mounts, programs of another prefix.

// A path's Linux name, without a trailing "/"; empty when not run by Wine.
std::string UnixPath(const std::string& path);
// text quoted for the shell.
std::string InQuotes(const std::string& text);
// Runs command with /bin/sh and waits for its end.
void OnLinux(const std::string& command);
// Takes away, on the Linux side, every link under folder when it ends: Win32 calls there follow
// a Unix link (Wine deletes its target), so removing the folder would leave the links behind and
// reach what they point to.
class LinuxLinksRemoved {
public:
    explicit LinuxLinksRemoved(std::string folder) : folder_(std::move(folder)) {}
    ~LinuxLinksRemoved();
    LinuxLinksRemoved(const LinuxLinksRemoved&) = delete;
    LinuxLinksRemoved& operator=(const LinuxLinksRemoved&) = delete;

private:
    std::string folder_;
};

// Stops the running program (its Windows path, as it was started) for stopMs the moment file
// appears, as a loaded machine stalls a program, and lets it go on: made on the Linux side in the
// background (SIGSTOP, SIGCONT), through a shell script written to script, which marks the stop
// made with a file of its name and ".stopped". Returns at once.
void StopWhenFileAppears(const std::string& program, const std::string& file, unsigned stopMs,
                         const std::string& script);
// Cuts or extends the file at path to size bytes with truncate(2), made by this process itself,
// at once and beyond Windows' sharing, as a Linux or NAS server or a sync tool changes a file.
// Whether it was made.
bool TruncateOnLinux(const std::string& path, long size);

// A folder's files served at the folder's own path by a file system of the Linux side (FUSE,
// tests/support/held-read-fs), which holds a read of the file name that reaches offset until
// another writer has cut that file to offset bytes or fewer: a copy of it then waits at offset for
// as long as a test needs to change it beneath the copy. The files themselves move to
// BackingPathOf; the mount goes with this object.
class HeldRead {
public:
    HeldRead(const std::string& folder, const std::string& name, std::uint64_t offset);
    // A slow share instead: every read takes readMs more, and a read of name that reaches one of
    // holds waits there until the test releases it (Release), each once.
    HeldRead(const std::string& folder, const std::string& name, const std::vector<std::uint64_t>& holds,
             unsigned readMs);
    ~HeldRead();
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Whether the system has FUSE at all; where it has, a mount that fails fails the test.
    static bool Available();
    bool Mounted() const { return mounted_; }
    std::string BackingPathOf(const std::string& name) const { return backing_ + "\\" + name; }
    // Waits until a read is held (at the hold-th of the holds); whether one was within timeoutMs.
    bool WaitUntilHeld(unsigned timeoutMs) const;
    bool WaitUntilHeld(std::size_t hold, unsigned timeoutMs) const;
    void Release(std::size_t hold) const;
    // A slow share's reads so far, a line each: "/<name> <offset> <size>".
    std::string Reads() const;

private:
    // Mounts the file system with its offsets, the marker and then more.
    void Mount(const std::string& name, const std::string& offsets, const std::string& more = "");

    std::string folder_;  // without its trailing "\"
    std::string backing_;
    std::string marker_;
    std::size_t holds_ = 0;  // of a slow share, each released at the end
    bool mounted_ = false;
};
