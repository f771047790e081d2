#pragma once

#include "TestFiles.h"

#include <string>

// A small ext4 disk of the test's own, made on the Linux side from an image file and mounted
// through a loop device, which needs root: there a test can have what the ordinary disk does not
// give, such as a folder whose files may be written but not renamed (ImmutableFolder) or a disk
// that fills up.
class ScratchDisk {
public:
    ScratchDisk(const std::string& label, unsigned sizeMiB);
    ~ScratchDisk();  // unmounts it, with every folder on it made mutable again
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool Mounted() const;
    const std::string& Path() const { return mountPoint_; }  // without a trailing "\"

private:
    TempFolder folder_;  // holds the image and the mount point
    std::string mountPoint_;
};

// A folder of an ext4 disk whose entries can be neither renamed, deleted nor added, while its
// files can be written, as an ACL or a share without delete rights makes one: chattr +i, taken
// back when it ends.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool Refuses() const;  // whether the folder takes no new entry now

private:
    std::string path_;
};
