#pragma once

#include "TestFiles.h"

#include <map>
#include <string>
#include <vector>

// An installation folder and a new version's folder beside it, with the family's eight named
// files and some report templates, each with an old and a new content.
class Installation {
public:
    explicit Installation(const std::string& label, const std::string& parent = "");  // see TempFolder

    std::string AppDir() const { return root_ / "inst\\"; }    // with its trailing "\"
    std::string SourceDir() const { return root_ / "src\\"; }  // likewise
    std::string Root() const { return root_.Path(); }

    // Relative names such as "Reports\\a.fr3" or "doc\\ostrel.chm".
    void AddInstalled(const std::string& name, const std::string& content);
    void AddSource(const std::string& name, const std::string& content);
    // The eight named files and the given templates, each installed and in the source.
    void AddFamily(const std::vector<std::string>& templates);
    std::string NewContentOf(const std::string& name) const { return "new " + name; }
    std::string OldContentOf(const std::string& name) const { return "old " + name; }

    std::string Installed(const std::string& name) const { return ReadTextFile(AppDir() + name); }
    bool HasInstalled(const std::string& name) const { return PathExists(AppDir() + name); }
    // Every name that was installed before the run, with its content then.
    const std::map<std::string, std::string>& Before() const { return before_; }
    // Every installed entry now, relative names, backups and the log included.
    std::vector<std::string> InstalledNames() const;
    bool NoBackupLeft() const;
    // Whether a file or folder is at one of name's temporary names.
    bool HasTemporaryOf(const std::string& name) const;
    // Whether name kept what it had before the run, which ended or was stopped anywhere: its old
    // content or newContent, with no backup beside it, or its old content in its backup.
    bool NothingLostOf(const std::string& name, const std::string& newContent) const;

private:
    TempFolder root_;
    std::map<std::string, std::string> before_;
};

// The backup's name beside name: the same folder, "_" before the file's name.
std::string BackupOf(const std::string& name);
// The temporary name which (0 or 1) beside name, where a step writes its new file.
std::string TemporaryOf(const std::string& name, int which = 0);

// The log's lines, without their line ends; fails the test when a line does not end in CR LF.
std::vector<std::string> LogLines(const std::string& logBytes);
// Empty when the lines after the header are START and then groups of the run's lines, each well
// formed; otherwise what is wrong.
std::string CheckRunLines(const std::vector<std::string>& lines, std::size_t firstRunLine);
