// Every installation of up to three names of the run fuzzer's alphabet, each with every single
// fault at every operation of a first run and every cut point after it, then a second run without
// faults, checked by the rules of CheckRuns. Prints what it ran and the first problems; fails when
// any rule broke.
#include "core/TemporaryNames.h"
#include "model/ModelRun.h"
#include "system/CodePage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = Scenario::Kind;

// A template's chain of backups' names, a named file with its backup, and the temporary names
// of the template and of the named file: the shapes that the fuzzer's other names repeat.
struct Letter {
    std::string name;
    bool inSource;  // a named file's backup and a temporary name are never the new version's
};
std::string TemporaryOf(const std::string& folder, const std::string& name, int which) {
    return folder + TemporaryName(FoldedName(name), which);
}
const std::vector<Letter>& Alphabet() {
    static const std::vector<Letter> letters = {{"Reports\\a.fr3", true},
                                                {"Reports\\_a.fr3", true},
                                                {"Reports\\__a.fr3", true},
                                                {"ostrellib.exe", true},
                                                {"_ostrellib.exe", false},
                                                {TemporaryOf("Reports\\", "a.fr3", 0), false},
                                                {TemporaryOf("Reports\\", "a.fr3", 1), false},
                                                {TemporaryOf("", "ostrellib.exe", 0), false}};
    return letters;
}
const Kind Kinds[] = {Kind::None, Kind::File, Kind::ReadOnlyFile, Kind::Folder};

// The faults of a name that stay for every run: a letter-case twin in either folder, and an
// installed file that has other names too.
enum class NameFault { TwinInstalled, TwinInSource, OtherNames };
const NameFault NameFaults[] = {NameFault::TwinInstalled, NameFault::TwinInSource, NameFault::OtherNames};

// One line of a run's journal ("12 copy C:\\src\\a -> C:\\inst\\a: done"), as the cases need to
// know it.
struct Operation {
    bool copy = false;     // the writing of a copy, its source open
    bool changes = false;  // it changed the tree: done, and neither a listing, a question nor an opening
    bool failed = false;
    bool retried = false;  // one that the retries make again after a brief refusal
};

Operation Read(const std::string& line) {
    Operation operation;
    const std::string what = line.substr(line.find(' ') + 1);
    operation.copy = what.rfind("copy ", 0) == 0;
    const auto endsWith = [&](const std::string& end) {
        return line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    };
    operation.failed = endsWith(": failed");
    for (const char* retried : {"rename ", "move over ", "open ", "copy ", "delete "})
        operation.retried = operation.retried || what.rfind(retried, 0) == 0;
    bool question = false;
    for (const char* asks : {"enumerate ", "attributes ", "open "}) question = question || what.rfind(asks, 0) == 0;
    operation.changes = operation.copy || (!question && endsWith(": done"));
    return operation;
}

// The faults a first run meets at one operation. The run tells errors apart only by whether they
// say that a name exists, which no fault says; its retries by whether the refusal may be brief,
// and one that is (a sharing violation) leaves the run as without it, with the operations of the
// retries added, which the check holds it to: the run then counts as one without faults; the
// model by whether the disk is full, which matters to a copy alone. So: a refusal for good (path
// not found), a brief one at each operation that the retries make again, and a full disk at a
// copy. An operation other than a copy that fails by itself fails the same way with the fault,
// but for the text of its error.
constexpr unsigned long Brief = 32;

std::vector<unsigned long> FaultsAt(const Operation& operation) {
    constexpr unsigned long ForGood = 3, DiskFull = 112;
    if (operation.copy) return {ForGood, DiskFull, Brief};
    if (operation.failed) return {};
    if (operation.retried) return {ForGood, Brief};
    return {ForGood};
}

// Whether a cut just before next leaves the tree that a cut just before previous leaves:
// previous changes nothing, and next is not a copy, which writes half of its file as it is cut.
bool CutChangesNothing(const Operation& previous, const Operation& next) { return !previous.changes && !next.copy; }

struct Counts {
    bool untilAFailure = false;  // for a faulty variant of the run: the first case that fails ends the check
    long installations = 0;
    long cases = 0;
    long failed = 0;
    std::map<std::string, long> rules;  // broken, by the words a problem begins with
};

bool Ended(const Counts& counts) { return counts.untilAFailure && counts.failed > 0; }

using Journals = std::vector<std::vector<std::string>>;

// Checks the case; its runs' journals, which the next cases are made from.
Journals Check(const Scenario& scenario, Counts& counts) {
    ++counts.cases;
    RunsChecked checked = CheckRuns(scenario);
    if (checked.problems.empty()) return std::move(checked.journals);
    ++counts.failed;
    // The first case that breaks a rule is shown whole.
    bool first = false;
    std::istringstream lines(checked.problems);
    for (std::string line; std::getline(lines, line) && line.rfind("before the first run", 0) != 0;) {
        if (line.rfind("after ", 0) != 0) first = counts.rules[line.substr(0, line.find(':'))]++ == 0 || first;
    }
    if (first) std::printf("case %ld:\n%s\n", counts.cases, checked.problems.c_str());
    return std::move(checked.journals);
}

// The runs with faults that a case makes, before its run without faults, and which installations
// it takes: shard of shards, by their order.
struct Space {
    std::size_t faultyRuns = 1;
    int shard = 0;
    int shards = 1;
    long installation = 0;  // the next one's index, of every shard
};

void CheckRun(Scenario& scenario, std::size_t run, const Space& space, const std::vector<std::string>& journal,
              Counts& counts);

// Checks the case whose run at index run has faults, the runs before it as scenario has them, and,
// where a run with faults is to follow, every fault and cut of that. A run with no fault but a
// brief refusal, or cut before its first operation, leaves the tree as a run without faults
// does, which the first run of a case already starts from: no later run is tried after it.
Journals CheckCase(Scenario& scenario, std::size_t run, const Scenario::Faults& faults, const Space& space,
                   Counts& counts) {
    scenario.faultyRuns.resize(run + 1);
    scenario.faultyRuns[run] = faults;
    Journals journals = Check(scenario, counts);
    const bool leavesAnother =
        faults.cutAt > 0 || (faults.failAt >= 0 && !faults.brief) || (faults.cutAt == 0 && faults.failAt >= 0);
    if (run + 1 < space.faultyRuns && leavesAnother && !Ended(counts))
        CheckRun(scenario, run + 1, space, journals[run + 1], counts);
    return journals;
}

// Every cut of the run with faults (or none) from the operation first on, but where it leaves
// the tree that the cut before it leaves: that case, with the log up to one operation further,
// whose lines the run without the cut shows whole.
void CheckCuts(Scenario& scenario, std::size_t run, Scenario::Faults faults, const std::vector<std::string>& journal,
               int first, const Space& space, Counts& counts) {
    for (int cut = first; cut < static_cast<int>(journal.size()) && !Ended(counts); ++cut) {
        if (cut > first && CutChangesNothing(Read(journal[cut - 1]), Read(journal[cut]))) continue;
        faults.cutAt = cut;
        CheckCase(scenario, run, faults, space, counts);
    }
}

// Every fault and cut of the run at index run, whose operations without a fault journal gives.
void CheckRun(Scenario& scenario, std::size_t run, const Space& space, const std::vector<std::string>& journal,
              Counts& counts) {
    CheckCuts(scenario, run, {}, journal, 0, space, counts);
    for (int at = 0; at < static_cast<int>(journal.size()) && !Ended(counts); ++at) {
        for (const unsigned long error : FaultsAt(Read(journal[at]))) {
            const Scenario::Faults faults{.failAt = at, .error = error, .brief = error == Brief};
            // A cut at the fault or before it is a cut alone.
            const Journals journals = CheckCase(scenario, run, faults, space, counts);
            CheckCuts(scenario, run, faults, journals[run], at + 1, space, counts);
        }
    }
}

// Every fault and cut of the runs with faults for one installation, if it is the shard's.
void CheckFaultsAndCuts(Scenario& scenario, Space& space, Counts& counts) {
    if (space.installation++ % space.shards != space.shard) return;
    ++counts.installations;
    scenario.faultyRuns.clear();
    const std::vector<std::string> operations = Check(scenario, counts).front();
    CheckRun(scenario, 0, space, operations, counts);
    scenario.faultyRuns.clear();
}

bool Plain(Kind kind) { return kind == Kind::None || kind == Kind::File; }

// The installation as it is, and with each fault of a name that its name can have: the faulty
// name's kinds a file or none, as the kinds of the others are what the fault meets.
void CheckWithNameFaults(Scenario& scenario, Space& space, Counts& counts) {
    CheckFaultsAndCuts(scenario, space, counts);
    for (Scenario::Name& name : scenario.names) {
        if (!Plain(name.inInstallation) || !Plain(name.inSource)) continue;
        for (const NameFault fault : NameFaults) {
            if (Ended(counts)) return;
            const bool installed = name.inInstallation == Kind::File;
            if (fault == NameFault::TwinInstalled && installed) name.twinInstalled = true;
            if (fault == NameFault::TwinInSource && name.inSource == Kind::File) name.twinInSource = true;
            if (fault == NameFault::OtherNames && installed &&
                !IsTemporaryName(name.installed.substr(name.installed.find_last_of('\\') + 1)))
                name.otherNamesInstalled = true;
            if (name.twinInstalled || name.twinInSource || name.otherNamesInstalled)
                CheckFaultsAndCuts(scenario, space, counts);
            name.twinInstalled = name.twinInSource = name.otherNamesInstalled = false;
        }
    }
}

// Every installation that gives each name of letters a kind on either side (of kinds), one at
// least not none, and checks each.
void ForEachInstallation(const std::vector<int>& letters, const std::vector<Kind>& kinds, bool nameFaults,
                         Scenario& scenario, Space& space, Counts& counts) {
    if (Ended(counts)) return;
    if (scenario.names.size() == letters.size()) {
        if (nameFaults) {
            CheckWithNameFaults(scenario, space, counts);
        } else {
            CheckFaultsAndCuts(scenario, space, counts);
        }
        return;
    }
    const Letter& letter = Alphabet()[letters[scenario.names.size()]];
    for (const Kind installed : kinds) {
        for (const Kind source : kinds) {
            if ((installed == Kind::None && source == Kind::None) || (!letter.inSource && source != Kind::None))
                continue;
            scenario.names.push_back(
                {.installed = letter.name, .source = letter.name, .inInstallation = installed, .inSource = source});
            ForEachInstallation(letters, kinds, nameFaults, scenario, space, counts);
            scenario.names.pop_back();
        }
    }
}

// The letters' sets of the installations. No name, each one, each two of the template's and the
// named file's, and the three of the template's chain: three names of which one lies in another
// folder than the others are two installations that never meet, each of them checked on its own,
// as the run's steps there share no name. A temporary name counts beside the file whose it is,
// both of a template's together, and a named file's beside its backup.
std::vector<std::vector<int>> LetterSets() {
    std::vector<std::vector<int>> sets = {{}};
    for (int first = 0; first < 5; ++first) sets.push_back({first});
    for (const std::vector<int>& set :
         std::vector<std::vector<int>>{{5}, {6}, {7}, {0, 5}, {0, 6}, {5, 6}, {0, 5, 6}, {3, 7}, {3, 4, 7}})
        sets.push_back(set);
    for (int first = 0; first < 5; ++first) {
        for (int second = first + 1; second < 5; ++second) sets.push_back({first, second});
    }
    sets.push_back({0, 1, 2});
    return sets;
}

// Two runs with faults square the cases of an installation, so they are made in a part of the
// space: each name alone, with each kind on either side and each fault of a name; a named file
// beside its backup, each a file, a read-only file or none; a template beside its backup's name
// and beside its temporary name, and the named file beside its temporary name, each a file or
// none. What a first run leaves for a second (a backup, a file under a temporary name, a read-only
// attribute taken off) is made by one step at that step's names, which these hold. Left out: a
// folder, which no run moves, and the template's pairs with a read-only file or beyond its first
// backup, whose two steps make the space six times as large again.
void CheckTwoFaultyRuns(Scenario& scenario, Space& space, Counts& counts) {
    const std::vector<Kind> all(std::begin(Kinds), std::end(Kinds));
    for (int letter = 0; letter < static_cast<int>(Alphabet().size()); ++letter)
        ForEachInstallation({letter}, all, true, scenario, space, counts);
    ForEachInstallation({3, 4}, {Kind::None, Kind::File, Kind::ReadOnlyFile}, false, scenario, space, counts);
    for (const std::vector<int>& pair : std::vector<std::vector<int>>{{0, 1}, {0, 5}, {3, 7}})
        ForEachInstallation(pair, {Kind::None, Kind::File}, false, scenario, space, counts);
}

}  // namespace

// Arguments: "two" for the part with two runs with faults (one unless given); "<shard>/<shards>"
// for a part of its installations; the name of a faulty variant of the run (Mutants.h), which is
// then checked in both parts until its first failing case, which the check then must have found.
int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    Counts counts;
    Scenario scenario;
    Space space;
    bool both = false;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "two") {
            space.faultyRuns = 2;
        } else if (argument.find('/') != std::string::npos) {
            space.shard = std::atoi(argument.c_str());
            space.shards = std::atoi(argument.c_str() + argument.find('/') + 1);
        } else {
            scenario.mutant = MutantNamed(argument);
            counts.untilAFailure = true;
            both = true;
        }
    }
    if (space.shards < 1 || space.shard < 0 || space.shard >= space.shards) {
        std::fprintf(stderr, "no shard %d of %d\n", space.shard, space.shards);
        return 2;
    }
    if (space.faultyRuns == 1 || both) {
        const std::vector<Kind> all(std::begin(Kinds), std::end(Kinds));
        for (const std::vector<int>& set : LetterSets()) ForEachInstallation(set, all, true, scenario, space, counts);
    }
    if (space.faultyRuns == 2 || both) {
        space.faultyRuns = 2;
        space.installation = 0;
        CheckTwoFaultyRuns(scenario, space, counts);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld installations, %ld cases (each %s and a run without faults), %ld failed, in %.1f s\n",
                counts.installations, counts.cases,
                space.faultyRuns == 2 && !both ? "up to two runs with faults" : "a run with faults", counts.failed,
                seconds);
    for (const auto& [rule, times] : counts.rules) std::printf("  %ld times: %s\n", times, rule.c_str());
    if (counts.untilAFailure) {
        std::printf("%s\n", counts.failed ? "the variant broke a rule" : "the variant broke no rule");
        return counts.failed ? 0 : 1;
    }
    return counts.failed == 0 ? 0 : 1;
}
