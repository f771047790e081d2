#include "ScratchDisk.h"

#include "LinuxSide.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

namespace {
std::string OnLinuxAs(const std::string& path) { return InQuotes(UnixPath(path)); }
}  // namespace

ScratchDisk::ScratchDisk(const std::string& label, unsigned sizeMiB)
    : folder_(label), mountPoint_(folder_ / "disk") {
    MakeFolder(mountPoint_);
    const std::string image = OnLinuxAs(folder_ / "disk.img");
    // No blocks kept for root: the test fills the disk to the byte it chooses.
    OnLinux("truncate -s " + std::to_string(sizeMiB) + "M " + image + " && /sbin/mkfs.ext4 -q -m 0 " + image +
            " && mount -o loop " + image + " " + OnLinuxAs(mountPoint_) + " 2>/dev/null");
}

ScratchDisk::~ScratchDisk() {
    if (Mounted()) OnLinux("chattr -R -i " + OnLinuxAs(mountPoint_) + "; umount " + OnLinuxAs(mountPoint_));
}

// A new ext4 file system has this folder in its root; the folder it is mounted on has not.
bool ScratchDisk::Mounted() const { return IsFolder(mountPoint_ + "\\lost+found"); }

ImmutableFolder::ImmutableFolder(std::string path) : path_(std::move(path)) {
    OnLinux("chattr +i " + OnLinuxAs(path_));
}

ImmutableFolder::~ImmutableFolder() { OnLinux("chattr -i " + OnLinuxAs(path_)); }

bool ImmutableFolder::Refuses() const {
    const std::string probe = path_ + "\\probe";
    if (!CreateDirectoryA(probe.c_str(), nullptr)) return true;
    RemoveDirectoryA(probe.c_str());
    return false;
}
