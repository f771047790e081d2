#include "LinuxSide.h"

#include "TestFiles.h"
#include "UpdaterProcess.h"
#include "base/Handles.h"
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <windows.h>

std::string UnixPath(const std::string& path) {
    using Function = char* (*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return "";
    const std::wstring wide = WideFromUtf8(path);
    char* unix = toUnix(wide.c_str());
    std::string result = unix ? unix : "";
    HeapFree(GetProcessHeap(), 0, unix);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

std::string InQuotes(const std::string& text) { return "'" + text + "'"; }

// Wine gives no handle to wait on for a program of the Linux side: the command marks its end
// with a file.
void OnLinux(const std::string& command) {
    TempFolder marker("linux-command");
    std::wstring line = WideFromUtf8("Z:\\bin\\sh -c \"" + command + "; echo done > " +
                                     InQuotes(UnixPath(marker.Path()) + "/done") + "\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        << command << ": " << GetLastError();
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    ASSERT_FALSE(WaitForFile(marker / "done", RunLimitMs).empty()) << command;
}

LinuxLinksRemoved::~LinuxLinksRemoved() {
    if (const std::string unix = UnixPath(folder_); !unix.empty())
        OnLinux("find " + InQuotes(unix) + " -type l -delete");
}

// The program's Linux process is the one whose first argument is its Windows path; it is found
// before the file appears, so that the stop comes the moment it does. grep looks for it as a
// pattern that does not match itself (every "\\" doubled), and the script takes the path from its
// environment: either one's arguments would name it too.
void StopWhenFileAppears(const std::string& program, const std::string& file, unsigned stopMs,
                         const std::string& script) {
    WriteTextFile(script,
                  "file=$1 seconds=$2\n"
                  "pattern=$(printf '%s' \"$program\" | sed 's/[][\\.*^$]/\\\\&/g')\n"
                  "tries=0\n"
                  "until pid=$(grep -lxz -- \"$pattern\" /proc/[0-9]*/cmdline 2>/dev/null | head -n 1 | cut -d/ -f3)"
                  " && [ -n \"$pid\" ]; do\n"
                  "    tries=$((tries + 1)); [ $tries -lt 100000 ] || exit 1\n"
                  "done\n"
                  "while [ ! -e \"$file\" ]; do [ -d /proc/$pid ] || exit 1; done\n"
                  "kill -STOP $pid; sleep $seconds; kill -CONT $pid; echo stopped > \"$0.stopped\"\n");
    OnLinux("(program=" + InQuotes(program) + " sh " + InQuotes(UnixPath(script)) + " " + InQuotes(UnixPath(file)) +
            " " + std::to_string(stopMs / 1000.0) + " >/dev/null 2>&1 &)");
}

// Wine runs this 32-bit program as a Linux process, whose system calls reach the kernel through
// int 0x80 (truncate is call 92 there); no library of the Linux side is at hand to make it.
bool TruncateOnLinux(const std::string& path, long size) {
    const std::string unix = UnixPath(path);
    if (unix.empty()) return false;
    long result;
    asm volatile("int $0x80" : "=a"(result) : "a"(92L), "b"(unix.c_str()), "c"(size) : "memory");
    return result == 0;
}

// Wine shows no device of /dev: the shell looks.
bool HeldRead::Available() {
    TempFolder answer("fuse-available");
    OnLinux("[ -c /dev/fuse ] && echo yes > " + InQuotes(UnixPath(answer.Path()) + "/yes"));
    return PathExists(answer / "yes");
}

HeldRead::HeldRead(const std::string& folder, const std::string& name, std::uint64_t offset)
    : folder_(folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder),
      backing_(folder_ + "-backing"),
      marker_(folder_ + "-held") {
    Mount(name, std::to_string(offset));
}

HeldRead::HeldRead(const std::string& folder, const std::string& name, const std::vector<std::uint64_t>& holds,
                   unsigned readMs)
    : folder_(folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder),
      backing_(folder_ + "-backing"),
      marker_(folder_ + "-held"),
      holds_(holds.size()) {
    std::string offsets;
    for (const std::uint64_t hold : holds) offsets += (offsets.empty() ? "" : ",") + std::to_string(hold);
    Mount(name, offsets.empty() ? "-" : offsets, " " + std::to_string(readMs));
}

void HeldRead::Mount(const std::string& name, const std::string& offsets, const std::string& more) {
    if (!MoveFileW(WideFromUtf8(folder_).c_str(), WideFromUtf8(backing_).c_str()) ||
        !CreateDirectoryW(WideFromUtf8(folder_).c_str(), nullptr)) {
        ADD_FAILURE() << "cannot move " << folder_ << " aside: " << GetLastError();
        return;
    }
    OnLinux("(" + InQuotes(OSTREL_HELD_READ_FS) + " " + InQuotes(UnixPath(backing_)) + " " +
            InQuotes(UnixPath(folder_)) + " " + InQuotes(name) + " " + offsets + " " +
            InQuotes(UnixPath(folder_) + "-held") + more + " > " + InQuotes(UnixPath(folder_) + "-mount.log") +
            " 2>&1 &)");
    // The empty folder shows the file once the mount is there.
    const std::wstring mounted = WideFromUtf8(folder_ + "\\" + name);
    for (int tries = 0; tries < 1000 && !mounted_; ++tries) {
        mounted_ = GetFileAttributesW(mounted.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!mounted_) Sleep(10);
    }
}

HeldRead::~HeldRead() {
    for (std::size_t hold = 0; hold < holds_; ++hold) Release(hold);
    if (mounted_) OnLinux("umount --lazy " + InQuotes(UnixPath(folder_)));
}

bool HeldRead::WaitUntilHeld(unsigned timeoutMs) const { return !WaitForFile(marker_, timeoutMs).empty(); }

bool HeldRead::WaitUntilHeld(std::size_t hold, unsigned timeoutMs) const {
    return !WaitForFile(marker_ + "." + std::to_string(hold), timeoutMs).empty();
}

void HeldRead::Release(std::size_t hold) const { WriteTextFile(marker_ + "." + std::to_string(hold) + ".go", "go\n"); }

std::string HeldRead::Reads() const { return ReadTextFile(marker_ + ".reads"); }
