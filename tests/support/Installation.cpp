/*
 * Builds an installation and a new version's folder on disk, and checks what a run left of them.
 * AddInstalled also remembers each content in before_, which NothingLostOf later compares with the
 * files found. BackupOf and TemporaryOf work out the names a run uses beside a file, so the checks
 * can look for leftovers. For the log, LogLines splits the bytes and CheckRunLines then checks the
 * order and form of the lines.
 */
#include "Installation.h"

#include "core/NamedFiles.h"
#include "core/TemporaryNames.h"
#include "system/CodePage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <regex>

Installation::Installation(const std::string& label, const std::string& parent) : root_(label, parent) {
    MakeFolder(root_ / "inst");
    MakeFolder(root_ / "src");
}

void Installation::AddInstalled(const std::string& name, const std::string& content) {
    WriteTextFile(AppDir() + name, content);
    before_[name] = content;
}

void Installation::AddSource(const std::string& name, const std::string& content) {
    WriteTextFile(SourceDir() + name, content);
}

void Installation::AddFamily(const std::vector<std::string>& templates) {
    std::vector<std::string> names;
    for (const std::string& name : templates) names.push_back("Reports\\" + name);
    for (const NamedFile& file : NamedFiles) names.push_back(std::string(file.subfolder) + file.name);
    for (const std::string& name : names) {
        AddInstalled(name, OldContentOf(name));
        AddSource(name, NewContentOf(name));
    }
}

std::vector<std::string> Installation::InstalledNames() const {
    std::vector<std::string> names;
    // Looks one level down: a folder inside a subfolder is listed by name but not entered, and an
    // empty subfolder adds nothing.
    for (const std::string& name : FolderEntries(root_ / "inst")) {
        const std::string path = root_ / "inst\\" + name;
        if (IsFolder(path)) {
            for (const std::string& inner : FolderEntries(path)) names.push_back(name + "\\" + inner);
        } else {
            names.push_back(name);
        }
    }
    return names;
}

bool Installation::NoBackupLeft() const {
    const std::vector<std::string> names = InstalledNames();
    // Without a backslash find_last_of gives npos, and adding 1 wraps to 0, so the first character
    // is tested. For "doc\_a.chm" it is the one at 4.
    return std::none_of(names.begin(), names.end(),
                        [](const std::string& name) { return name[name.find_last_of('\\') + 1] == '_'; });
}

bool Installation::NothingLostOf(const std::string& name, const std::string& newContent) const {
    // Throws for a name that was never given to AddInstalled.
    const std::string& old = before_.at(name);
    // If there is a backup, it alone decides: the file under the name itself may be missing or
    // half written.
    if (HasInstalled(BackupOf(name))) return ReadTextFile(AppDir() + BackupOf(name)) == old;
    const std::string now = Installed(name);
    return now == old || now == newContent;
}

std::string BackupOf(const std::string& name) {
    const auto slash = name.find_last_of('\\');
    // "Reports\a.fr3" becomes "Reports\_a.fr3", and "a.fr3" becomes "_a.fr3".
    return slash == std::string::npos ? "_" + name : name.substr(0, slash + 1) + "_" + name.substr(slash + 1);
}

std::string TemporaryOf(const std::string& name, int which) {
    // Empty for a name without a folder, by the same wrap from npos to 0. The temporary name is
    // made from the file's name alone, and the folder is put back in front.
    const std::string folder = name.substr(0, name.find_last_of('\\') + 1);
    return folder + TemporaryName(FoldedName(name.substr(folder.size())), which);
}

bool Installation::HasTemporaryOf(const std::string& name) const {
    for (int which = 0; which < TemporaryNameCount; ++which) {
        if (HasInstalled(TemporaryOf(name, which))) return true;
    }
    return false;
}

std::vector<std::string> LogLines(const std::string& logBytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < logBytes.size()) {
        const std::size_t end = logBytes.find('\n', start);
        if (end == std::string::npos) {
            // Marks the test as failed but goes on, so the caller still gets the unfinished line.
            ADD_FAILURE() << "the log ends inside a line: " << logBytes.substr(start);
            lines.push_back(logBytes.substr(start));
            break;
        }
        EXPECT_TRUE(end > start && logBytes[end - 1] == '\r')
            << "line without CR LF: " << logBytes.substr(start, end - start);
        // Leaves out the character before the line feed; the test for an empty line keeps the
        // length from going below zero.
        lines.push_back(logBytes.substr(start, end > start ? end - start - 1 : 0));
        start = end + 1;
    }
    return lines;
}

std::string CheckRunLines(const std::vector<std::string>& lines, std::size_t first) {
    static const std::regex renaming(R"(Renaming file: "[^"]+" to "[^"]+")");
    static const std::regex copying(R"(Copying file: "[^"]+" to "[^"]+")");
    // The whole line must match, so a failure with a rename on the same line fits this form and
    // not the plain one below.
    static const std::regex templateFailed(R"(Copying FAILED \([^)]*\)\. Renaming file: "[^"]+" to "[^"]+")");
    static const std::regex failed(R"(Copying FAILED \([^)]*\))");
    if (lines.size() <= first || lines[first] != "START") return "no START line";
    std::size_t i = first + 1;
    while (i < lines.size()) {
        // The bounds check makes a log that stops in mid-step fail the match instead of being read
        // past its end.
        const auto at = [&](std::size_t k, const std::regex& form) {
            return i + k < lines.size() && std::regex_match(lines[i + k], form);
        };
        if (!at(0, renaming) || !at(1, copying))
            return "line " + std::to_string(i + 1) + " starts no step: " + lines[i];
        // A failed copy names the rename back only where the step makes one: a named file's in a
        // line of its own, the header's names the other way round.
        const std::string header = lines[i].substr(std::string("Renaming file: ").size());
        // Found for certain, as the line matched the renaming form. From "a" to "_a", with the
        // quotes, the part at to + 5 is "_a" and the part up to to + 1 is "a", so back reads:
        // Renaming file: "_a" to "a".
        const std::size_t to = header.find("\" to \"");
        const std::string back = "Renaming file: " + header.substr(to + 5) + " to " + header.substr(0, to + 1);
        const bool ends =
            (i + 2 < lines.size() && lines[i + 2] == "Copying OK") || at(2, templateFailed) || at(2, failed);
        if (!ends) return "line " + std::to_string(i + 3) + " ends no step";
        // A step takes three lines, or four when a plain failure is followed by its own rename
        // back. Another rename there is left to start the next step: from i = 1 the next one
        // begins at 4, or at 5 after a rename back.
        i += at(2, failed) && i + 3 < lines.size() && lines[i + 3] == back ? 4 : 3;
    }
    return "";
}
