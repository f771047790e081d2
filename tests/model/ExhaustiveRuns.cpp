// Every installation of up to three names of the run fuzzer's alphabet, each with every single
// fault at every operation of a first run and every cut point after it, then a second run without
// faults, checked by the rules of CheckRuns. Prints what it ran and the first problems; fails when
// any rule broke.
#include "model/ModelRun.h"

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

// A template's chain of backups' names and a named file with its backup: the shapes that the
// fuzzer's other names repeat.
struct Letter {
    const char* name;
    bool inSource;  // a named file's backup is never one of the new version's
};
const Letter Alphabet[] = {{"Reports\\a.fr3", true},
                           {"Reports\\_a.fr3", true},
                           {"Reports\\__a.fr3", true},
                           {"ostrellib.exe", true},
                           {"_ostrellib.exe", false}};
const Kind Kinds[] = {Kind::None, Kind::File, Kind::ReadOnlyFile, Kind::Folder};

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

// Every cut of a first run with faults (or none) from the operation first on, but where it leaves
// the tree that the cut before it leaves: that case, with the log up to one operation further,
// whose lines the run without the cut shows whole.
void CheckCuts(Scenario& scenario, Scenario::Faults faults, const std::vector<std::string>& journal, int first,
               Counts& counts) {
    for (int cut = first; cut < static_cast<int>(journal.size()) && !Ended(counts); ++cut) {
        if (cut > first && CutChangesNothing(Read(journal[cut - 1]), Read(journal[cut]))) continue;
        faults.cutAt = cut;
        scenario.faultyRuns = {faults};
        Check(scenario, counts);
    }
}

// Every fault and cut of the first run for one installation.
void CheckFaultsAndCuts(Scenario scenario, Counts& counts) {
    ++counts.installations;
    const std::vector<std::string> operations = Check(scenario, counts).front();
    CheckCuts(scenario, {}, operations, 0, counts);
    for (int at = 0; at < static_cast<int>(operations.size()) && !Ended(counts); ++at) {
        for (const unsigned long error : FaultsAt(Read(operations[at]))) {
            const Scenario::Faults faults{.failAt = at, .error = error, .brief = error == Brief};
            scenario.faultyRuns = {faults};
            // A cut at the fault or before it is a cut alone.
            CheckCuts(scenario, faults, Check(scenario, counts).front(), at + 1, counts);
        }
    }
}

// Every installation that gives each name of letters a kind on either side, one at least not
// none, and checks each.
void ForEachInstallation(const std::vector<int>& letters, Scenario& scenario, Counts& counts) {
    if (Ended(counts)) return;
    if (scenario.names.size() == letters.size()) {
        CheckFaultsAndCuts(scenario, counts);
        return;
    }
    const Letter& letter = Alphabet[letters[scenario.names.size()]];
    for (const Kind installed : Kinds) {
        for (const Kind source : Kinds) {
            if ((installed == Kind::None && source == Kind::None) || (!letter.inSource && source != Kind::None))
                continue;
            scenario.names.push_back(
                {.installed = letter.name, .source = letter.name, .inInstallation = installed, .inSource = source});
            ForEachInstallation(letters, scenario, counts);
            scenario.names.pop_back();
        }
    }
}

}  // namespace

// The number of names, three unless given; then a faulty variant of the run (Mutants.h), checked
// until its first failing case, which the check then must have found.
int main(int argc, char** argv) {
    const int names = argc > 1 ? std::atoi(argv[1]) : 3;
    const auto start = std::chrono::steady_clock::now();
    Counts counts;
    Scenario scenario;
    if (argc > 2) {
        scenario.mutant = MutantNamed(argv[2]);
        counts.untilAFailure = true;
    }
    // No name, each one, each two, and the three of the template's chain: three names of which
    // one lies in another folder than the others are two installations that never meet, each of
    // them checked on its own, as the run's steps there share no name.
    std::vector<std::vector<int>> sets = {{}};
    const int letters = static_cast<int>(std::size(Alphabet));
    for (int first = 0; first < letters; ++first) {
        sets.push_back({first});
        for (int second = first + 1; second < letters; ++second) sets.push_back({first, second});
    }
    if (names >= 3) sets.push_back({0, 1, 2});
    for (const std::vector<int>& set : sets) {
        if (static_cast<int>(set.size()) <= names) ForEachInstallation(set, scenario, counts);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld installations, %ld cases (each a first run and a second), %ld failed, in %.1f s\n",
                counts.installations, counts.cases, counts.failed, seconds);
    for (const auto& [rule, times] : counts.rules) std::printf("  %ld times: %s\n", times, rule.c_str());
    if (counts.untilAFailure) {
        std::printf("%s\n", counts.failed ? "the variant broke a rule" : "the variant broke no rule");
        return counts.failed ? 0 : 1;
    }
    return counts.failed == 0 ? 0 : 1;
}
