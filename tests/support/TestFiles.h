#pragma once

#include <string>
#include <vector>

// Paths and contents' names are UTF-8, and reach the system through its W functions.

// Real files in a folder of the test's own under parent, by default the system's temporary folder.
class TempFolder {
public:
    explicit TempFolder(const std::string& label, const std::string& parent = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }  // without a trailing "\"
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

void WriteTextFile(const std::string& path, const std::string& content);
// A file of size bytes, each of them fill.
void WriteFileOfSize(const std::string& path, unsigned long long size, char fill);
std::string ReadTextFile(const std::string& path);  // the bytes as they are; empty when missing
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
bool CopyTestFile(const std::string& from, const std::string& to);  // over an existing one
bool RenameTestFile(const std::string& from, const std::string& to);
bool IsReadOnly(const std::string& path);
// Which file the system holds under path, by its volume's index of it; 0 where none is there.
unsigned long long FileIdentity(const std::string& path);
void MakeFolder(const std::string& path);  // with every missing parent
void RemoveTree(const std::string& path);  // read-only entries too
// Names of the entries of a folder, sorted, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder);
// The system's message for code as the log writes it.
std::string SystemErrorText(unsigned long code);
std::string ThisProgramFolder();
// Reads a file until it holds at least minimumSize bytes, or until timeoutMs have passed.
std::string WaitForFile(const std::string& path, unsigned timeoutMs, std::size_t minimumSize = 1);
// Fills the disk that folder is on up to slack free bytes, with a file "filler" in folder.
void FillDiskLeaving(const std::string& folder, unsigned long long slack);
