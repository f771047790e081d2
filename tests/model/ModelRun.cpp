#include "ModelRun.h"

#include "ModelFileSystem.h"
#include "core/NamedFiles.h"
#include "core/UpdateLog.h"
#include "core/UpdateRun.h"
#include "support/RecordingProgress.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using Tree = ModelFileSystem::Tree;

const std::string AppDir = "C:\\inst\\";
const std::string SourceDir = "C:\\src\\";

std::string Key(const std::string& path) { return ModelFileSystem::Key(path); }
const std::string AppKey = Key(AppDir) + "\\";
const std::string SourceKey = Key(SourceDir) + "\\";

std::string BackupOf(const std::string& relative) {
    const auto slash = relative.find_last_of('\\');
    return slash == std::string::npos ? "_" + relative
                                      : relative.substr(0, slash + 1) + "_" + relative.substr(slash + 1);
}

const ModelFileSystem::Entry* In(const Tree& tree, const std::string& path) {
    const auto found = tree.find(Key(path));
    return found == tree.end() ? nullptr : &found->second;
}

bool IsFileIn(const Tree& tree, const std::string& path) {
    const ModelFileSystem::Entry* entry = In(tree, path);
    return entry && !entry->directory;
}

bool IsFolderIn(const Tree& tree, const std::string& path) {
    const ModelFileSystem::Entry* entry = In(tree, path);
    return entry && entry->directory;
}

bool Same(const ModelFileSystem::Entry* a, const ModelFileSystem::Entry* b) {
    if (!a || !b) return a == b;
    return a->directory == b->directory && a->content == b->content && a->readOnly == b->readOnly;
}

// The names a run takes on, relative to both folders and as the run spells them: the new
// version's templates in the order the system lists them, then the named files.
std::vector<std::string> NamesOfTheRun(const Tree& tree) {
    std::vector<std::string> names;
    const std::string reports = SourceKey + "REPORTS\\";
    for (const auto& [key, entry] : tree) {
        const std::string rest = key.substr(0, reports.size()) == reports ? key.substr(reports.size()) : "";
        if (!rest.empty() && rest.find('\\') == std::string::npos && rest.size() > 4 &&
            rest.compare(rest.size() - 4, 4, ".FR3") == 0)
            names.push_back("Reports\\" + entry.path.substr(entry.path.find_last_of('\\') + 1));
    }
    for (const NamedFile& file : NamedFiles) names.push_back(std::string(file.subfolder) + file.name);
    return names;
}

std::string LogPath() {
    static const std::string path = "/tmp/ostrel-model-run-" + std::to_string(getpid()) + ".log";
    return path;
}

struct Run {
    std::vector<std::string> log;
    std::vector<std::string> operations;
    bool cut = false;
};

Run RunUpdateOn(ModelFileSystem& files) {
    Run run;
    {
        RecordingProgress progress;
        UpdateLog log;
        log.Open(LogPath());
        UpdateRun update(SourceDir, AppDir, files, progress, log);
        try {
            update.RunUpdate();
        } catch (const ModelFileSystem::Cut&) {
            run.cut = true;
        }
    }
    run.operations = files.Journal();
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
    std::remove(LogPath().c_str());
    return run;
}

// What one run must leave. original: the installation before the first run; before: the whole
// tree before this run; clean: a run without faults, locks or a cut, which must bring every file.
class Checker {
public:
    Checker(const Tree& original, const Tree& before, const ModelFileSystem& files, const Run& run, bool clean)
        : original_(original), before_(before), after_(files.Entries()), files_(files), run_(run), clean_(clean),
          names_(NamesOfTheRun(before)) {
        for (const std::string& name : names_) {
            touched_.push_back(Key(AppDir + name));
            touched_.push_back(Key(AppDir + BackupOf(name)));
            touched_.push_back(Key(AppDir + name + ".updating"));  // the new file, while a stale backup waits
        }
        touched_.push_back(Key(AppDir + "Reports"));
    }

    std::string Problems() {
        NothingElseChanged();
        NothingLost();
        if (clean_) EverythingNewNoBackupLeft();
        TheLogIsTheSteps();
        return problems_;
    }

private:
    void Fail(const std::string& what) { problems_ += what + "\n"; }
    std::string New(const std::string& name) const {
        const ModelFileSystem::Entry* entry = In(before_, SourceDir + name);
        return entry && !entry->directory ? entry->content : std::string("\x01 no new file");
    }
    bool Touched(const std::string& key) const {
        for (const std::string& name : touched_) {
            if (key == name) return true;
        }
        return false;
    }

    // Outside the installation nothing changes, and inside it nothing but the run's names and
    // their backups.
    void NothingElseChanged() {
        Tree all = before_;
        all.insert(after_.begin(), after_.end());
        for (const auto& [key, entry] : all) {
            if (key.rfind(AppKey, 0) == 0 && Touched(key)) continue;
            const ModelFileSystem::Entry* now = In(after_, key);
            if (!Same(In(before_, key), now)) Fail("changed, not the run's: " + entry.path);
        }
    }

    // Every installed file holds its old content or the whole new one under its own name, or its
    // old one under its backup's; a file written over in place by a copy that failed (no backup
    // could be made) may be cut short, as the README says. A file of the user's named like a
    // backup is taken for a stale backup, and a file that the new version brings is never taken
    // for a backup: where an earlier run left the only copy under such a name, this run takes it
    // for the installed file of that name.
    void NothingLost() {
        for (const std::string& name : names_) {
            const ModelFileSystem::Entry* old = In(original_, AppDir + name);
            if (!old || old->directory) continue;
            const ModelFileSystem::Entry* backupBefore = In(before_, AppDir + BackupOf(name));
            if (backupBefore && backupBefore->content == old->content && In(before_, SourceDir + BackupOf(name)))
                continue;
            const ModelFileSystem::Entry* now = In(after_, AppDir + name);
            const ModelFileSystem::Entry* backup = In(after_, AppDir + BackupOf(name));
            const ModelFileSystem::Entry* first = In(original_, SourceDir + name);
            const bool firstNew = first && !first->directory && now && now->content == first->content;
            const bool kept =
                now && !now->directory && (now->content == old->content || now->content == New(name) || firstNew);
            const bool inBackup = backup && !backup->directory && backup->content == old->content;
            if (!kept && !inBackup && !files_.WrittenOverInPart().count(Key(AppDir + name)))
                Fail("lost: " + name + (now ? " holds \"" + now->content + "\"" : " is gone") +
                     (backup ? ", its backup holds \"" + backup->content + "\"" : ", no backup"));
        }
    }

    // A run without faults brings every file the new version has, wherever the folder for it is
    // there, and leaves no backup: only a folder is never taken for one, and where one stands at
    // the backup's name the installed file cannot be moved aside.
    void EverythingNewNoBackupLeft() {
        for (const std::string& name : names_) {
            const std::string folder = name.find('\\') == std::string::npos ? "" : name.substr(0, name.find('\\'));
            if (!IsFileIn(before_, SourceDir + name) || (!folder.empty() && !IsFolderIn(after_, AppDir + folder)))
                continue;
            const bool backupIsAFolder = IsFolderIn(before_, AppDir + BackupOf(name));
            const bool backupIsBrought = In(before_, SourceDir + BackupOf(name)) != nullptr;
            // An installed file that cannot be moved aside is not written over: it stays.
            const ModelFileSystem::Entry* installed = In(before_, AppDir + name);
            if ((backupIsAFolder || backupIsBrought) && installed && !installed->directory) continue;
            // A folder at the installed name stays where it is, and the copy onto it fails.
            if (installed && installed->directory) continue;
            const ModelFileSystem::Entry* now = In(after_, AppDir + name);
            if (!now || now->content != New(name)) Fail("not brought by a run without faults: " + name);
            if (!backupIsBrought && IsFileIn(after_, AppDir + BackupOf(name)))
                Fail("backup left by a run without faults: " + BackupOf(name));
        }
    }

    // START, then each name's step in the run's order, each with its own lines; cut short, the
    // log ends anywhere in a step. A step that says "Copying OK" has brought the new file. Where
    // the listing of the new templates failed, the run has none.
    void TheLogIsTheSteps() {
        const std::vector<std::string>& log = run_.log;
        std::vector<std::string> names = names_;
        if (!clean_ && log.size() > 1 && names.front().rfind("Reports\\", 0) == 0 &&
            log[1].find("\"" + AppDir + names.front() + "\" to") == std::string::npos)
            names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(std::size(NamedFiles)));
        std::size_t at = 0;
        const auto next = [&](const std::string& expected) {
            if (at < log.size() && log[at] == expected) {
                ++at;
                return true;
            }
            return false;
        };
        if (!next("START")) {
            if (!run_.cut || !log.empty()) Fail("the log does not begin with START");
            return;
        }
        for (const std::string& name : names) {
            if (at == log.size() && run_.cut) return;
            const std::string target = "\"" + AppDir + name + "\"";
            const std::string backup = "\"" + AppDir + BackupOf(name) + "\"";
            const std::string back = "Renaming file: " + backup + " to " + target;
            if (!next("Renaming file: " + target + " to " + backup) ||
                (!next("Copying file: \"" + SourceDir + name + "\" to " + target) && !(at == log.size() && run_.cut))) {
                Fail("the step of " + name + " does not begin at line " + std::to_string(at + 1));
                return;
            }
            if (at == log.size() && run_.cut) return;
            if (next("Copying OK")) {
                const ModelFileSystem::Entry* now = In(after_, AppDir + name);
                if (!now || now->content != New(name)) Fail("\"Copying OK\", but not brought: " + name);
                continue;
            }
            // A template's failed copy and the rename back share one line; a named file's take two.
            // The rename back is logged only where the step makes it.
            const std::string line = at < log.size() ? log[at++] : std::string();
            // A failed copy always gives a reason: the system's text, or the error's code.
            const bool renamedBack = RenamedBack(name);
            if (line.rfind("Copying FAILED (", 0) == 0 && line.rfind("Copying FAILED ()", 0) != 0) {
                const std::string ending = "). " + back;
                const bool withBack =
                    line.size() > ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
                if (name.rfind("Reports\\", 0) == 0) {
                    if (withBack == renamedBack && (withBack || line.back() == ')')) continue;
                } else if (line.back() == ')') {
                    if (at == log.size() && run_.cut) continue;
                    if (renamedBack ? next(back) : !next(back)) continue;
                }
            }
            Fail("the step of " + name + " ends in no known way at line " + std::to_string(at));
            return;
        }
        if (at != log.size()) Fail("lines after the last step, from line " + std::to_string(at + 1));
    }

    // Whether the run renamed name's backup back to it.
    bool RenamedBack(const std::string& name) const {
        // The journal's line of an operation ends with its outcome, or with its paths where the
        // run was cut at it.
        const std::string rename = " rename " + AppDir + BackupOf(name) + " -> " + AppDir + name;
        for (const std::string& operation : run_.operations) {
            const std::size_t at = operation.find(rename);
            if (at != std::string::npos &&
                (at + rename.size() == operation.size() || operation[at + rename.size()] == ':'))
                return true;
        }
        return false;
    }

    const Tree& original_;
    const Tree& before_;
    const Tree& after_;
    const ModelFileSystem& files_;
    const Run& run_;
    bool clean_;
    std::vector<std::string> names_;
    std::vector<std::string> touched_;
    std::string problems_;
};

void Build(ModelFileSystem& files, const Scenario& scenario) {
    for (const char* folder : {"C:\\inst", "C:\\src", "C:\\src\\Reports", "C:\\src\\doc", "C:\\other"})
        files.AddFolder(folder);
    files.AddFile("C:\\other\\a.fr3", "not the installation's");
    files.AddFile(AppDir + "settings.ini", "the user's");
    if (scenario.reportsFolder) {
        files.AddFolder(AppDir + "Reports");
        files.AddFile(AppDir + "Reports\\keep.txt", "the user's");
    }
    if (scenario.docFolder) files.AddFolder(AppDir + "doc");
    const auto add = [&](const std::string& path, Scenario::Kind kind, const std::string& content) {
        const std::string folder = path.substr(0, path.find_last_of('\\'));
        if (!files.Find(folder) || !files.Find(folder)->directory || files.Find(path)) return;
        if (kind == Scenario::Kind::Folder) files.AddFolder(path);
        if (kind == Scenario::Kind::File || kind == Scenario::Kind::ReadOnlyFile)
            files.AddFile(path, content, kind == Scenario::Kind::ReadOnlyFile);
    };
    for (const Scenario::Name& name : scenario.names) {
        add(AppDir + name.installed, name.inInstallation, "old " + Key(name.installed));
        add(SourceDir + name.source, name.inSource, "new " + Key(name.source));
        if (name.lockedInstalled) files.Lock(AppDir + name.installed);
        if (name.lockedSource) files.Lock(SourceDir + name.source);
    }
}

std::string TreeText(const Tree& tree) {
    std::ostringstream text;
    text << "before the first run:\n";
    for (const auto& [key, entry] : tree) {
        text << "  " << entry.path << (entry.directory ? "\\" : "") << (entry.readOnly ? " (read-only)" : "");
        if (!entry.directory) text << " \"" << entry.content << "\"";
        text << "\n";
    }
    return text.str();
}

std::string LogText(const char* which, const Run& run) {
    std::ostringstream text;
    text << which << (run.cut ? " (cut short)" : "") << ":\n";
    for (const std::string& line : run.log) text << "  " << line << "\n";
    text << "its operations:\n";
    for (const std::string& line : run.operations) text << "  " << line << "\n";
    return text.str();
}

}  // namespace

std::string CheckRuns(const Scenario& scenario) {
    ModelFileSystem files;
    Build(files, scenario);
    const Tree original = files.Entries();
    bool locked = false;
    for (const Scenario::Name& name : scenario.names) locked = locked || name.lockedInstalled || name.lockedSource;
    files.FailAt(scenario.failAt, scenario.error, scenario.failFromThen);
    files.DiskFullFrom(scenario.diskFullFrom);
    files.CutAt(scenario.cutAt);
    const Run first = RunUpdateOn(files);
    const bool firstClean = !locked && scenario.failAt < 0 && scenario.diskFullFrom < 0 && !first.cut;
    std::string problems = Checker(original, original, files, first, firstClean).Problems();

    files.Unlock();
    files.ClearFaults();
    if (scenario.secondSourceLacksNamedFiles) {
        for (const NamedFile& file : NamedFiles) files.Delete(SourceDir + file.subfolder + file.name);
    }
    const Tree before = files.Entries();
    const Run second = RunUpdateOn(files);
    const std::string secondProblems = Checker(original, before, files, second, true).Problems();
    if (!problems.empty()) problems = "after the first run:\n" + problems;
    if (!secondProblems.empty()) problems += "after the second run:\n" + secondProblems;
    if (problems.empty()) return problems;
    return problems + TreeText(original) + LogText("first run", first) + LogText("second run", second);
}
