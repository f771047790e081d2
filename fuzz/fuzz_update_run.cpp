// Whole update runs on the model of a file system: the input makes up to two runs with faults
// (one operation failing, every one from some point on, or a disk that fills up, and a cut at any
// operation), whether the new version of the run without faults that follows lacks the named
// files, folders that refuse renames and deletions, new files that change while copied or fail
// to be read past their first block, names that reach two entries, and then an installation and
// a new version (report templates, the named files, names that are another's backup, read-only
// files, folders in the way, files held open by other programs, an installed file that has other
// names too, what a cut left under a temporary name). After each run the rules of CheckRuns must hold:
// nothing lost, nothing else changed, every file whole under its own name after a run without faults, the log's
// lines are the run's steps in order, and a run without faults looks up no more names that the installation's
// folders do not hold than its steps' plans need, nor in the new version's more than the named files it lacks.
//
// The input is read from its first byte on, the faults and the cut before the names, so that a
// short input already has them; a byte past its end reads as 0.
#include "FuzzSupport.h"

#include "core/NamedFiles.h"
#include "core/TemporaryNames.h"
#include "model/ModelRun.h"
#include "system/CodePage.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// Template names that are each other's backups, each in either letter case.
const char* const Templates[] = {"a.fr3", "b.fr3", "_a.fr3", "__a.fr3", "_b.fr3"};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint8_t Peek() const { return at_ < size_ ? data_[at_] : 0; }
    int Below(int count) { return Byte() % count; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// One byte a name: bit 0 and 1 the letters' case on either side, bits 2-3 and 4-5 what it is in
// the installation and in the new version, bits 6-7 a lock on either side.
void AddName(Input& input, Scenario& scenario, const std::string& folder, const std::string& name, bool inSource) {
    const std::uint8_t bits = input.Byte();
    Scenario::Name entry;
    entry.installed = folder + (bits & 1 ? Upper(name) : name);
    entry.source = folder + (bits & 2 ? Upper(name) : name);
    entry.inInstallation = static_cast<Scenario::Kind>(bits >> 2 & 3);
    if (inSource) entry.inSource = static_cast<Scenario::Kind>(bits >> 4 & 3);
    entry.lockedInstalled = (bits >> 6) == 1;
    entry.lockedSource = (bits >> 6) == 2;
    scenario.names.push_back(entry);
}

// A temporary name of the file name in folder, in the installation alone: a name's byte, bit 1
// (the new version's letter case, which it has none of) a twin in the installation.
void AddTemporary(Input& input, Scenario& scenario, const std::string& folder, const std::string& name, int which) {
    const std::uint8_t bits = input.Peek();
    AddName(input, scenario, folder, TemporaryName(FoldedName(name), which), false);
    scenario.names.back().twinInstalled = (bits & 2) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static long executions = 0;  // how long a search took, as CTest's entries for the mutants report it
    // The faulty variant of the run to fuzz, for CTest's entries for the mutants; none unless set.
    static const Mutant mutant = [] {
        const char* name = std::getenv("OSTREL_MUTANT");
        return MutantNamed(name ? name : "");
    }();
    ++executions;
    Input input(data, size);
    Scenario scenario;
    scenario.mutant = mutant;
    constexpr unsigned long Errors[] = {5, 32, 112, 3, 1234 /* no text of its own */};
    constexpr int Operations = 121;
    const int faultyRuns = input.Below(3);
    for (int run = 0; run < faultyRuns; ++run) {
        Scenario::Faults faults;
        switch (input.Below(4)) {
            case 1:
            case 2:
                faults.failFromThen = input.Below(2) == 1;
                faults.failAt = input.Below(Operations);
                faults.error = Errors[input.Below(static_cast<int>(std::size(Errors)))];
                // A sharing violation once is one the retries absorb.
                faults.brief = faults.error == 32 && !faults.failFromThen;
                break;
            case 3: faults.diskFullFrom = input.Below(Operations); break;
            default: break;
        }
        if (input.Below(2) == 1) faults.cutAt = input.Below(Operations);
        scenario.faultyRuns.push_back(faults);
    }
    scenario.lastSourceLacksNamedFiles = input.Below(2) == 1;
    scenario.docFolder = input.Below(2) == 0;
    scenario.reportsFolder = input.Below(2) == 0;
    // The faults of folders and names, for every run: one bit a folder, then up to three names,
    // each by its index among the names below, with one fault each.
    const int refusing = input.Byte();
    for (int folder = 0; folder < 3; ++folder) {
        if (refusing >> folder & 1)
            scenario.refusingRenames.push_back(std::vector<std::string>{"", "Reports", "doc"}[folder]);
    }
    struct NameFault {
        int name;
        int kind;
    };
    std::vector<NameFault> nameFaults(input.Below(4));
    for (NameFault& fault : nameFaults) fault = {input.Byte(), input.Below(4)};

    for (const char* name : Templates) AddName(input, scenario, "Reports\\", name, true);
    for (const NamedFile& file : NamedFiles) {
        AddName(input, scenario, file.subfolder, file.name, true);
        AddName(input, scenario, file.subfolder, std::string("_") + file.name, false);
    }
    // And one installed file that has other names too: the name's index + 1, or 0 for none (an
    // input that ends before it has none).
    if (const int otherNames = input.Byte())
        scenario.names[static_cast<std::size_t>(otherNames - 1) % scenario.names.size()].otherNamesInstalled = true;
    for (const NameFault& fault : nameFaults) {
        Scenario::Name& name = scenario.names[static_cast<std::size_t>(fault.name) % scenario.names.size()];
        switch (fault.kind) {
            case 0: name.changesWhileCopied = true; break;
            case 1: name.readFailsPastFirstBlock = 23; break;  // a data error (cyclic redundancy check)
            case 2: name.twinInstalled = true; break;
            default: name.twinInSource = true; break;
        }
    }

    // Last, what runs cut short may have left under the temporary names of a template and of a
    // named file, read after every other byte so that a shorter input means what it meant before.
    for (int which = 0; which < TemporaryNameCount; ++which) AddTemporary(input, scenario, "Reports\\", "a.fr3", which);
    AddTemporary(input, scenario, NamedFiles[0].subfolder, NamedFiles[0].name, 0);

    const std::string problems = CheckRuns(scenario).problems;
    if (!problems.empty()) {
        std::fprintf(stderr, "%sfound at execution %ld\n", problems.c_str(), executions);
        FailCheck(__FILE__, __LINE__, "every rule holds after each run");
    }
    return 0;
}
