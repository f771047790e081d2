#include "ModelRun.h"

#include "ModelFileSystem.h"
#include "core/NamedFiles.h"
#include "core/TemporaryNames.h"
#include "core/UpdateLog.h"
#include "core/UpdateRun.h"
#include "support/RecordingProgress.h"
#include "system/CodePage.h"
#include "system/RetryingFileSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using Tree = ModelFileSystem::Tree;
using Entry = ModelFileSystem::Entry;

const std::string AppDir = "C:\\inst\\";
constexpr unsigned long SharingViolation = 32;
const std::string SourceDir = "C:\\src\\";

std::string Key(const std::string& path) { return ModelFileSystem::Key(path); }
const std::string AppKey = Key(AppDir) + "\\";
const std::string SourceKey = Key(SourceDir) + "\\";

std::string ParentOf(const std::string& key) { return key.substr(0, key.find_last_of('\\')); }

std::string BackupOf(const std::string& relative) {
    const auto slash = relative.find_last_of('\\');
    return slash == std::string::npos ? "_" + relative
                                      : relative.substr(0, slash + 1) + "_" + relative.substr(slash + 1);
}

const Entry* In(const Tree& tree, const std::string& path) {
    const auto found = tree.find(Key(path));
    return found == tree.end() ? nullptr : &found->second;
}

bool IsFolderIn(const Tree& tree, const std::string& path) {
    const Entry* entry = In(tree, path);
    return entry && entry->directory;
}

bool Same(const Entry* a, const Entry* b) {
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

// Every run writes its log there, in memory where the system has a place for it: runs by the
// million write a log each. The process's number, which keeps the name apart from another
// process's, is written by the C library, whose code the fuzzers do not follow: written here, its
// digits made their coverage, and with it the inputs they made from a fixed seed, differ from one
// process to the next.
struct LogFile {
    std::string path = Named(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    ~LogFile() { std::remove(path.c_str()); }
    static std::string Named(const char* folder) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/ostrel-model-run-%ld.log", folder, static_cast<long>(getpid()));
        return name;
    }
};

const std::string& LogPath() {
    static const LogFile file;
    return file.path;
}

// A step's plan and its look-ups in the installation that may each read a whole folder: of names
// that its folders do not hold, and listings by a pattern that the run listed before.
struct StepLookUps {
    Plan plan = Plan::LeftAsItIs;
    std::vector<std::string> paths;
};

struct Run {
    std::vector<std::string> log;
    std::vector<std::string> operations;
    std::vector<StepLookUps> steps;
    std::vector<std::string> newVersionsLookUps;  // of names that its folders do not hold
    bool cut = false;
};

// What a plan has to look up that the folder does not hold: the new file's temporary name, which
// it creates; for a named file the backup's name too, which the installed file is renamed to, and
// the installed name that the new file then takes; a new file's installed name; the installed
// name a backup is brought back to.
int LookUpsNeeded(Plan plan) {
    switch (plan) {
        case Plan::MovedOver: return 1;
        case Plan::Created: return 2;
        case Plan::ThroughBackup: return 3;
        case Plan::BackupBroughtBack: return 1;
        case Plan::LeftAsItIs: return 0;
    }
    return 0;
}

std::string Joined(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& path : paths) joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

// The plans of the run under way, as the scenario's planner gives them.
UpdateRun::Planner plannerOfTheRun = PlanStep;
std::vector<Plan>* plansOfTheRun = nullptr;

StepPlan PlannedAndNoted(const StepFacts& facts) {
    const StepPlan plan = plannerOfTheRun(facts);
    plansOfTheRun->push_back(plan.plan);
    return plan;
}

// The progress of a run, which marks the operation each step begins at: its title comes first.
class StepMarks : public RecordingProgress {
public:
    StepMarks(const ModelFileSystem& files, std::vector<int>& starts) : files_(files), starts_(starts) {}
    void SetTitle(const std::string& title) override {
        starts_.push_back(files_.Operations());
        RecordingProgress::SetTitle(title);
    }

private:
    const ModelFileSystem& files_;
    std::vector<int>& starts_;
};

std::vector<StepLookUps> EachStepsLookUps(const std::vector<ModelFileSystem::LookUp>& lookUps,
                                          const std::vector<int>& starts, const std::vector<Plan>& plans) {
    std::vector<StepLookUps> steps(starts.size());
    for (std::size_t step = 0; step < plans.size() && step < steps.size(); ++step) steps[step].plan = plans[step];
    std::set<std::string> listed;
    for (const ModelFileSystem::LookUp& lookUp : lookUps) {
        const std::string key = ModelFileSystem::Key(lookUp.path);
        if (key.rfind(AppKey, 0) != 0 || (lookUp.listing && listed.insert(key).second)) continue;
        const auto step = std::upper_bound(starts.begin(), starts.end(), lookUp.operation) - starts.begin();
        if (step > 0) steps[static_cast<std::size_t>(step - 1)].paths.push_back(lookUp.path);
    }
    return steps;
}

// The clock of the pauses between retries, which a pause moves on at once.
std::uint32_t pauseClock = 0;

// A run as the program makes it, through the retries of refusals, or as the scenario's variant of
// it makes it.
Run RunUpdateOn(ModelFileSystem& files, const Scenario& scenario) {
    Run run;
    std::vector<int> starts;
    std::vector<Plan> plans;
    {
        RetryPacing pacing([] { return pauseClock; }, [](std::uint32_t ms) { pauseClock += ms; });
        RefusalVariant refusals(scenario.mutant, files);
        RetryingFileSystem retrying(refusals, pacing);
        std::vector<std::string> names;
        for (const Scenario::Name& name : scenario.names) names.push_back(name.installed);
        MutantFileSystem mutant(scenario.mutant, retrying, files, AppDir, SourceDir, names);
        StepMarks progress(files, starts);
        UpdateLog log;
        log.Open(LogPath());
        plannerOfTheRun = PlannerOf(scenario.mutant);
        plansOfTheRun = &plans;
        UpdateRun update(SourceDir, AppDir, mutant, progress, log, PlannedAndNoted);
        try {
            update.RunUpdate();
        } catch (const ModelFileSystem::Cut&) {
            run.cut = true;
        }
    }
    run.operations = files.Journal();
    run.steps = EachStepsLookUps(files.LookUps(), starts, plans);
    for (const ModelFileSystem::LookUp& lookUp : files.LookUps()) {
        if (!lookUp.listing && Key(lookUp.path).rfind(SourceKey, 0) == 0) run.newVersionsLookUps.push_back(lookUp.path);
    }
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
    return run;
}

// The whole file that each installed name must keep, by its key: the installed one before the
// first run, then the one a run leaves there whole.
using Versions = std::map<std::string, Entry>;

bool IsPrefix(const std::string& part, const std::string& whole) {
    return part.size() < whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The path of a journal's line ("7 clear read-only C:\\inst\\_a: done") of the operation what with
// the outcome given; empty for any other line.
std::string PathOf(const std::string& line, const std::string& what, const std::string& outcome) {
    const auto at = line.find(' ') + 1;
    if (line.compare(at, what.size(), what) != 0 || line.size() < at + what.size() + outcome.size() ||
        line.compare(line.size() - outcome.size(), outcome.size(), outcome) != 0)
        return "";
    return line.substr(at + what.size(), line.size() - outcome.size() - at - what.size());
}

// What one run must leave. original: the installation before the first run; before: the whole
// tree before this run; clean: a run without faults, locks or a cut, which must leave every file
// whole under its own name, the new one wherever it can be brought; versions: what each name
// must keep, which the check brings up to date.
class Checker {
public:
    Checker(const Scenario& scenario, const Tree& original, const Tree& before, const Tree& after, const Run& run,
            bool clean, Versions& versions, std::set<std::string>& refused)
        : original_(original),
          before_(before),
          after_(after),
          run_(run),
          clean_(clean),
          versions_(versions),
          refused_(refused),
          names_(NamesOfTheRun(before)) {
        for (const std::string& folder : scenario.refusingRenames) refusingFolders_.insert(Key(AppDir + folder));
        for (const Scenario::Name& name : scenario.names) {
            // A twin in the new version counts where this run's source holds it: a last source
            // without the named files lists neither.
            const bool sourceTwin = name.twinInSource && In(before, SourceDir + name.source);
            const bool installedTwin = name.twinInstalled && In(original, AppDir + name.installed);
            if (installedTwin || sourceTwin) twins_.insert(Key(name.source));
            if (installedTwin) installedTwins_.insert(Key(AppDir + name.installed));
            if (name.changesWhileCopied) changing_.insert(Key(SourceDir + name.source));
            if (const Entry* first = In(original, AppDir + name.installed);
                name.otherNamesInstalled && first && !first->directory)
                otherNames_.insert(Key(AppDir + name.installed));
            // A new file whose reads fail, or whose writer has not yet changed it, cannot be brought.
            const Entry* fresh = In(before, SourceDir + name.source);
            if (name.readFailsPastFirstBlock ||
                (name.changesWhileCopied && fresh && fresh->content == "new " + Key(name.source)))
                unreadable_.insert(Key(name.source));
        }
        for (const std::string& name : names_) {
            runNames_.insert(Key(name));
            touched_.insert(Key(AppDir + name));
            touched_.insert(Key(AppDir + BackupOf(name)));
            for (const std::string& temporary : TemporariesOf(name)) temporaries_.insert(Key(AppDir + temporary));
        }
        // A file's attribute is given back unless the system refuses, or the run is cut short
        // between taking it off and deleting the file.
        std::set<std::string> cleared;
        for (const std::string& line : run.operations) {
            if (const std::string path = PathOf(line, "set read-only ", ": failed"); !path.empty())
                refused_.insert(Key(path));
            if (const std::string path = PathOf(line, "clear read-only ", ": done"); !path.empty())
                cleared.insert(Key(path));
            for (const char* undone : {"set read-only ", "delete "}) {
                if (const std::string path = PathOf(line, undone, ": done"); !path.empty()) cleared.erase(Key(path));
            }
        }
        if (run.cut) refused_.insert(cleared.begin(), cleared.end());
    }

    // A refusal that is not brief (no sharing or lock violation, nor "access denied", which a
    // plain writable file may give for a moment) is not tried again: the operation after the one
    // that failed with error is another.
    void NotTriedAgainAfter(int failAt, unsigned long error) {
        const std::vector<std::string>& journal = run_.operations;
        if (failAt < 0 || error == 5 || error == SharingViolation || error == 33 ||
            failAt + 1 >= static_cast<int>(journal.size()))
            return;
        const auto what = [](const std::string& line) {
            return line.substr(line.find(' ') + 1, line.rfind(": ") - line.find(' ') - 1);
        };
        // A question (what is at a name) is asked again by whoever needs its answer.
        const std::string failed = what(journal[failAt]);
        if (failed.rfind("attributes ", 0) != 0 && failed.rfind("enumerate ", 0) != 0 &&
            failed == what(journal[failAt + 1]))
            Fail("tried again after a refusal for good: " + journal[failAt + 1]);
    }

    std::string Problems() {
        NothingElseChanged();
        TwinnedNamesKept();
        OtherNamesKept();
        for (const std::string& name : names_) EachNameKept(name);
        TheLogIsTheSteps();
        if (clean_) {
            NoLookUpBeyondThePlans();
            NoLookUpInTheNewVersionBeyondItsMissingFiles();
        }
        return problems_;
    }

private:
    void Fail(const std::string& what) { problems_ += what + "\n"; }
    // Whether entry, at path, holds version whole: its content, and its read-only attribute but
    // where the system refused to give that back (the file's deletion failed, and so did that).
    bool Holds(const Entry* entry, const Entry* version, const std::string& path) const {
        return entry && version && !entry->directory && !version->directory && entry->content == version->content &&
               (entry->readOnly == version->readOnly || refused_.count(Key(path)));
    }
    bool IsRunName(const std::string& relative) const { return runNames_.count(Key(relative)) != 0; }
    // The temporary names of the installed name relative, relative as well.
    static std::vector<std::string> TemporariesOf(const std::string& relative) {
        const std::string folder = relative.substr(0, relative.find_last_of('\\') + 1);
        std::vector<std::string> temporaries;
        for (int which = 0; which < TemporaryNameCount; ++which)
            temporaries.push_back(folder + TemporaryName(FoldedName(relative.substr(folder.size())), which));
        return temporaries;
    }
    // Whether what the run cannot take away holds every temporary name of the installed name
    // relative: a folder, or a name that reaches two entries.
    bool TemporariesTaken(const std::string& relative) const {
        for (const std::string& temporary : TemporariesOf(relative)) {
            if (!IsFolderIn(before_, AppDir + temporary) && !installedTwins_.count(Key(AppDir + temporary)))
                return false;
        }
        return true;
    }
    // Whether key is a name where a run cut short may have left its new file, which a later run
    // takes away: a temporary name of a run's name, or of any template.
    bool IsLeftoverName(const std::string& key) const {
        return temporaries_.count(key) ||
               (ParentOf(key) == Key(AppDir + "Reports") && IsTemporaryName(key.substr(key.find_last_of('\\') + 1)));
    }
    // Whether the entry at key lies in a folder whose entries can be neither renamed nor deleted.
    bool Refusing(const std::string& key) const { return refusingFolders_.count(ParentOf(Key(key))) != 0; }
    static std::string Shown(const Entry* entry) {
        if (!entry) return "nothing";
        if (entry->directory) return "a folder";
        return "\"" + entry->content + "\"" + (entry->readOnly ? " (read-only)" : "");
    }

    // Outside the run's names and their backups nothing changes, and a folder stays where it is,
    // at those names too. A name of no one's, beside a run's name, may hold a file after a run
    // with faults, as a name the run needs for a moment; the next run without faults takes it away.
    void NothingElseChanged() {
        Tree all = original_;
        all.insert(before_.begin(), before_.end());
        all.insert(after_.begin(), after_.end());
        for (const auto& [key, entry] : all) {
            const Entry* was = In(before_, key);
            const Entry* now = In(after_, key);
            if (key == Key(AppDir + "Reports")) {  // made where it is missing
                if (was && !Same(was, now)) Fail("changed, not the run's: " + entry.path);
            } else if (touched_.count(key)) {
                if (((was && was->directory) || (now && now->directory)) && !Same(was, now))
                    Fail("a folder moved: " + entry.path + " held " + Shown(was) + ", now " + Shown(now));
            } else if (key.rfind(AppKey, 0) != 0) {
                // But for a new file that another writer changes as it is copied.
                const bool changedByItsWriter =
                    changing_.count(key) && now && now->content == "changed " + Key(now->path.substr(SourceDir.size()));
                if (!Same(was, now) && !changedByItsWriter) Fail("changed, not the run's: " + entry.path);
            } else if (const Entry* first = In(original_, key);
                       first && (first->directory || !IsLeftoverName(key) || installedTwins_.count(key))) {
                if (!Same(first, now)) Fail("changed, not the run's: " + entry.path);
            } else if (now) {
                const std::string folder = ParentOf(key);
                const bool besideARunsName =
                    folder == Key(AppDir) || folder == Key(AppDir + "Reports") || folder == Key(AppDir + "doc");
                // Where the folder refuses deletions, what the run wrote for a moment may stay.
                if ((clean_ && !Refusing(key)) || now->directory || !besideARunsName)
                    Fail("left behind: " + entry.path);
            }
        }
    }

    // A name that reaches two entries in the installation is never renamed, copied onto or deleted
    // through, whoever's name it is: a step's, its backup's, or a temporary one. A file that has
    // other names too is another's as well: the run neither renames, moves over nor deletes it,
    // nor changes its attribute.
    void TwinnedNamesKept() { KeptSince(before_, installedTwins_, "a name that reaches two entries"); }
    void OtherNamesKept() { KeptSince(original_, otherNames_, "a name whose file has other names"); }
    void KeptSince(const Tree& since, const std::set<std::string>& keys, const std::string& what) {
        for (const std::string& key : keys) {
            if (!Same(In(since, key), In(after_, key)))
                Fail("changed through " + what + ": " + In(original_, key)->path + " held " + Shown(In(since, key)) +
                     ", now " + Shown(In(after_, key)));
        }
    }

    // The file a name must keep is never lost: whole, its attribute included, under its own name,
    // or, after a run with faults, under its backup's name or a name of no one's beside it. A file
    // is never left in part under an installed name, but by a run cut short as it wrote it there,
    // beside the whole backup. A run without faults brings the new file wherever it can, and
    // leaves no backup.
    void EachNameKept(const std::string& name) {
        const std::string backupName = BackupOf(name);
        const std::string path = AppDir + name;
        const std::string backupPath = AppDir + backupName;
        const Entry* was = In(before_, path);
        const Entry* now = In(after_, path);
        const Entry* backupWas = In(before_, backupPath);
        const Entry* backup = In(after_, backupPath);
        const Entry* fresh = In(before_, SourceDir + name);
        if (fresh && fresh->directory) fresh = nullptr;
        // A backup's name that is a file of the new version's own is never a backup.
        const bool backupIsRunName = IsRunName(backupName);
        // A file at the backup's name beside an empty installed name, as the installation had it,
        // is the installed file, which a run cut short left there.
        const Entry* backupFirst = In(original_, backupPath);
        if (!versions_.count(Key(path)) && !backupIsRunName && !was && backupFirst && !backupFirst->directory &&
            Same(backupWas, backupFirst))
            versions_[Key(path)] = *backupFirst;
        const auto found = versions_.find(Key(path));
        const Entry* version = found == versions_.end() ? nullptr : &found->second;
        const bool atName = Holds(now, version, path) || Holds(now, fresh, path);
        // Where the installed name was empty, the file at its backup's is taken back: a run cut
        // short between its rename and its copy leaves the installed file there.
        const bool takenBack = !was && !backupIsRunName && Holds(now, backupWas, path);
        const bool twinned = twins_.count(Key(name)) != 0;
        // Without a new file of its name that it can read and write, a step cannot tell a file cut
        // short or brought from a backup left beside it, and leaves both as they are.
        const bool cannotBring = !fresh || unreadable_.count(Key(name)) || twinned || Refusing(path);
        const bool leftAsItWas = cannotBring && was && !was->directory && Same(now, was) && Same(backup, backupWas);

        if (now && !now->directory && !atName && !takenBack && !leftAsItWas && !(!clean_ && Same(now, was)) &&
            !(run_.cut && fresh && IsPrefix(now->content, fresh->content) && Holds(backup, version, backupPath)))
            Fail("not whole under its own name: " + name + " holds " + Shown(now));

        // Beside a step's own name, its backup's holds what it held, the installed file moved aside
        // whole, or nothing.
        if (!backupIsRunName && backup && !backup->directory && !Holds(backup, backupWas, backupPath) &&
            !Holds(backup, was, backupPath) && !Holds(backup, version, backupPath))
            Fail("changed at the backup's name: " + backupName + " holds " + Shown(backup) + ", held " +
                 Shown(backupWas));

        if (version) {
            // Beside twins, or in a folder that refuses renames, a backup without its installed
            // file stays where it is, and so does one that has other names too.
            bool kept =
                atName || (leftAsItWas && Holds(backup, version, backupPath)) ||
                (!was &&
                 (twinned || twins_.count(Key(backupName)) || Refusing(path) || otherNames_.count(Key(backupPath))) &&
                 Holds(backup, version, backupPath));
            if (!clean_) {
                kept = kept || (!backupIsRunName && Holds(backup, version, backupPath));
                for (const auto& [key, entry] : after_) {
                    if (!In(original_, key) && ParentOf(key) == ParentOf(Key(path)) && Holds(&entry, version, key))
                        kept = true;
                }
            }
            if (!kept)
                Fail("lost: " + name + " (" + Shown(version) + ") holds " + Shown(now) + ", its backup " +
                     Shown(backup));
        }

        // A name that reaches two entries is never renamed, copied onto or deleted through.
        if (twinned && (!Same(now, was) || (!backupIsRunName && !Same(backup, backupWas))))
            Fail("changed through a name that reaches two entries: " + name + " holds " + Shown(now) + ", its backup " +
                 Shown(backup));

        if (clean_) {
            const std::string folder = name.find('\\') == std::string::npos ? "" : name.substr(0, name.find('\\'));
            // An installed file that cannot be moved aside, its backup's name taken by a folder or
            // by a file of the new version, may stay as it is, and so may every name of a folder
            // that refuses renames, and a file whose temporary names are all held by what the run
            // cannot take away.
            // A name beside one that reaches two entries may be left alone too.
            const bool stuck = (was && !was->directory && (IsFolderIn(before_, backupPath) || backupIsRunName)) ||
                               Refusing(path) || TemporariesTaken(name) || twinned || twins_.count(Key(backupName)) ||
                               unreadable_.count(Key(name)) || otherNames_.count(Key(path));
            if (fresh && (folder.empty() || IsFolderIn(after_, AppDir + folder)) && !(was && was->directory) &&
                !stuck && !Holds(now, fresh, path))
                Fail("not brought by a run without faults: " + name + " holds " + Shown(now));
            if (!backupIsRunName && backup && !leftAsItWas && !Refusing(backupPath) &&
                !Same(backup, In(original_, backupPath)))
                Fail("left at the backup's name by a run without faults: " + backupName + " holds " + Shown(backup));
        }
        if (now && !now->directory && (atName || takenBack)) versions_[Key(path)] = *now;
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
                const Entry* now = In(after_, AppDir + name);
                const Entry* fresh = In(before_, SourceDir + name);
                if (!Holds(now, fresh, AppDir + name)) Fail("\"Copying OK\", but not brought: " + name);
                continue;
            }
            // A template's failed copy and the rename back share one line; a named file's take
            // two. The rename back is named only where the step makes it.
            const std::string line = at < log.size() ? log[at++] : std::string();
            const bool renamedBack = RenamedBack(name);
            // A failed copy always gives a reason: the system's text, or the error's code.
            if (line.rfind("Copying FAILED (", 0) == 0 && line.rfind("Copying FAILED ()", 0) != 0) {
                if (!LeftAsItWas(name, renamedBack))
                    Fail("\"Copying FAILED\", but changed: " + name + " holds " + Shown(In(after_, AppDir + name)));
                const std::string ending = "). " + back;
                const bool withBack = line.size() > ending.size() &&
                                      line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
                // Cut short, the log may name a rename that the step did not come to.
                const auto named = [&](bool saysBack) {
                    return saysBack ? renamedBack || (run_.cut && at == log.size()) : !renamedBack;
                };
                if (name.rfind("Reports\\", 0) == 0) {
                    if (named(withBack) && (withBack || line.back() == ')')) continue;
                } else if (line.back() == ')') {
                    if (run_.cut && at == log.size()) continue;
                    if (named(next(back))) continue;
                }
            }
            Fail("the step of " + name + " ends in no known way at line " + std::to_string(at));
            return;
        }
        if (at != log.size()) Fail("lines after the last step, from line " + std::to_string(at + 1));
    }

    // A run without faults looks up no name that a folder of the installation does not hold, nor
    // lists one again, beyond what each step's plan needs: on a system that answers each such
    // look-up by reading the whole folder, one more a step makes the run's time grow with the
    // square of the folder.
    void NoLookUpBeyondThePlans() {
        for (std::size_t step = 0; step < run_.steps.size(); ++step) {
            const StepLookUps& made = run_.steps[step];
            if (static_cast<int>(made.paths.size()) <= LookUpsNeeded(made.plan)) continue;
            Fail("more look-ups of missing names than the plan needs: " +
                 (step < names_.size() ? names_[step] : "step " + std::to_string(step + 1)) + ", " + NameOf(made.plan) +
                 ", " + std::to_string(made.paths.size()) + " for " + std::to_string(LookUpsNeeded(made.plan)) + " (" +
                 Joined(made.paths) + ")");
        }
    }

    // In the new version's folders a run looks up only the named files that it lacks, each by
    // the opening of it, and a folder of them that is not there.
    void NoLookUpInTheNewVersionBeyondItsMissingFiles() {
        std::size_t needed = 0;
        std::set<std::string> folders;
        for (const NamedFile& file : NamedFiles) {
            if (!In(before_, SourceDir + file.subfolder + file.name)) ++needed;
            if (*file.subfolder && !IsFolderIn(before_, SourceDir + file.subfolder) &&
                folders.insert(Key(file.subfolder)).second)
                ++needed;
        }
        if (run_.newVersionsLookUps.size() <= needed) return;
        Fail("more look-ups of missing names in the new version than the named files it lacks: " +
             std::to_string(run_.newVersionsLookUps.size()) + " for " + std::to_string(needed) + " (" +
             Joined(run_.newVersionsLookUps) + ")");
    }

    // Whether a step that logs its copy as failed left the installed name as it was: but for the
    // backup renamed back where nothing was installed, or, after a run with faults, a rename back
    // that failed, which leaves the installed file in its backup.
    bool LeftAsItWas(const std::string& name, bool renamedBack) const {
        const std::string path = AppDir + name;
        const std::string backupPath = AppDir + BackupOf(name);
        const Entry* was = In(before_, path);
        const Entry* now = In(after_, path);
        return Same(now, was) || Holds(now, was, path) ||
               (renamedBack && !was && Holds(now, In(before_, backupPath), path)) ||
               (!clean_ && !now && Holds(In(after_, backupPath), was, backupPath));
    }

    // Whether the run renamed, or began to rename, name's backup back to it.
    bool RenamedBack(const std::string& name) const {
        const std::string rename = " rename " + AppDir + BackupOf(name) + " -> " + AppDir + name;
        for (const std::string& operation : run_.operations) {
            const auto at = operation.find(rename);
            if (at != std::string::npos &&
                (at + rename.size() == operation.size() || operation[at + rename.size()] == ':'))
                return true;
        }
        return false;
    }

    const Tree& original_;
    const Tree& before_;
    const Tree& after_;
    const Run& run_;
    bool clean_;
    Versions& versions_;
    std::set<std::string>& refused_;  // by key, the files whose read-only attribute a run could not give back
    std::vector<std::string> names_;
    std::set<std::string> runNames_;         // by key
    std::set<std::string> twins_;            // the names that reach two entries, by key
    std::set<std::string> installedTwins_;   // the same in the installation, by the path's key
    std::set<std::string> temporaries_;      // the run's names' temporary names, by the path's key
    std::set<std::string> otherNames_;       // by key, the installed files that have other names too
    std::set<std::string> changing_;         // by key, the new files that another writer changes
    std::set<std::string> unreadable_;       // the names whose new file a copy cannot read whole, by key
    std::set<std::string> refusingFolders_;  // by key, the folders whose entries stay where they are
    std::set<std::string> touched_;
    std::string problems_;
};

// Whether the retries make the operation of a journal's line again after a brief refusal.
bool Retried(const std::string& line) {
    const std::string what = line.substr(line.find(' ') + 1);
    for (const char* retried : {"rename ", "move over ", "open ", "copy ", "delete "}) {
        if (what.rfind(retried, 0) == 0) return true;
    }
    return false;
}

// The name in the other letter case: a twin on a folder that tells case apart.
std::string TwinOf(const std::string& relative) {
    std::string twin = relative;
    const bool lower = relative.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    for (char& c : twin) {
        if (lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return twin;
}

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
        if (kind == Scenario::Kind::Folder) {
            files.AddFolder(path);
            files.AddFile(path + "\\inner.txt", "the user's");
        }
        if (kind == Scenario::Kind::File || kind == Scenario::Kind::ReadOnlyFile)
            files.AddFile(path, content, kind == Scenario::Kind::ReadOnlyFile);
    };
    for (const Scenario::Name& name : scenario.names) {
        add(AppDir + name.installed, name.inInstallation, "old " + Key(name.installed));
        add(SourceDir + name.source, name.inSource, "new " + Key(name.source));
        if (name.lockedInstalled) files.Lock(AppDir + name.installed);
        if (name.lockedSource) files.Lock(SourceDir + name.source);
        if (name.changesWhileCopied) files.ChangeWhileCopied(SourceDir + name.source, "changed " + Key(name.source));
        if (name.readFailsPastFirstBlock)
            files.FailReadAfterFirstBlock(SourceDir + name.source, name.readFailsPastFirstBlock);
        // A twin is the second entry of a name: only beside a first.
        if (name.twinInstalled && files.Find(AppDir + name.installed))
            files.AddTwin(AppDir + TwinOf(name.installed), "twin " + Key(name.installed));
        if (name.twinInSource && files.Find(SourceDir + name.source))
            files.AddTwin(SourceDir + TwinOf(name.source), "twin " + Key(name.source));
        const ModelFileSystem::Entry* installed = files.Find(AppDir + name.installed);
        if (name.otherNamesInstalled && installed && !installed->directory)
            files.GiveOtherNames(AppDir + name.installed);
    }
    for (const std::string& folder : scenario.refusingRenames) files.RefuseRenamesIn(AppDir + folder);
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

std::string LogText(const std::string& which, const Run& run) {
    std::ostringstream text;
    text << which << (run.cut ? " (cut short)" : "") << ":\n";
    for (const std::string& line : run.log) text << "  " << line << "\n";
    text << "its operations:\n";
    for (const std::string& line : run.operations) text << "  " << line << "\n";
    return text.str();
}

}  // namespace

const char* NameOf(Plan plan) {
    switch (plan) {
        case Plan::ThroughBackup: return "through a backup";
        case Plan::MovedOver: return "moved over";
        case Plan::Created: return "created";
        case Plan::BackupBroughtBack: return "backup brought back";
        case Plan::LeftAsItIs: return "left as it is";
    }
    return "?";
}

RunsChecked CheckRuns(const Scenario& scenario) {
    ModelFileSystem files;
    Build(files, scenario);
    const Tree original = files.Entries();
    Versions versions;
    std::set<std::string> refused;
    for (const auto& [key, entry] : original) {
        if (key.rfind(AppKey, 0) == 0 && !entry.directory) versions[key] = entry;
    }
    bool locked = false;
    for (const Scenario::Name& name : scenario.names) locked = locked || name.lockedInstalled || name.lockedSource;

    RunsChecked checked;
    std::string record = TreeText(original);
    for (const Entry& twin : files.Twins()) record += "  " + twin.path + " \"" + twin.content + "\" (a twin)\n";
    const std::size_t runs = scenario.faultyRuns.size() + 1;
    for (std::size_t index = 0; index < runs; ++index) {
        const bool last = index + 1 == runs;
        const Scenario::Faults faults = last ? Scenario::Faults() : scenario.faultyRuns[index];
        if (last) {
            files.Unlock();
            locked = false;
            if (scenario.lastSourceLacksNamedFiles) {
                for (const NamedFile& file : NamedFiles) files.Delete(SourceDir + file.subfolder + file.name);
            }
        }
        files.FailAt(faults.failAt, faults.brief ? SharingViolation : faults.error,
                     faults.failFromThen && !faults.brief);
        files.DiskFullFrom(faults.diskFullFrom);
        files.CutAt(faults.cutAt);
        const Tree before = files.Entries();
        const Run run = RunUpdateOn(files, scenario);
        checked.journals.push_back(run.operations);
        const std::vector<std::string> steps = NamesOfTheRun(before);
        std::map<std::string, int>& lookUps = checked.lookUps.emplace_back();
        for (std::size_t step = 0; step < run.steps.size() && step < steps.size(); ++step)
            lookUps[steps[step]] = static_cast<int>(run.steps[step].paths.size());
        files.ClearFaults();
        // A brief refusal is absorbed where the retries make the call again: not a question's.
        const bool absorbed = faults.brief && faults.failAt < static_cast<int>(run.operations.size()) &&
                              Retried(run.operations[faults.failAt]);
        const bool clean = !locked && (faults.failAt < 0 || absorbed) && faults.diskFullFrom < 0 && !run.cut;
        const std::string which = "run " + std::to_string(index + 1) + (clean ? " (without faults)" : "");
        Checker checker(scenario, original, before, files.Entries(), run, clean, versions, refused);
        if (!faults.brief && !faults.failFromThen) checker.NotTriedAgainAfter(faults.failAt, faults.error);
        const std::string found = checker.Problems();
        if (!found.empty()) checked.problems += "after " + which + ":\n" + found;
        record += LogText(which, run);
    }
    if (!checked.problems.empty()) checked.problems += record;
    return checked;
}
