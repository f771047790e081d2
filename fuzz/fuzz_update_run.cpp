// Whole update runs on the model of a file system: the input makes an installation and a new
// version (report templates, the named files, names that are another's backup, read-only files,
// folders in the way, files held open by other programs), a fault in the first run (one
// operation failing, every one from some point on, or a disk that fills up), a cut at any
// operation, and whether the second run's new version lacks the named files. After each run the
// rules of CheckRuns must hold: nothing lost, nothing else changed, no backup left by a run
// without faults, and the log's lines are the run's steps in order.
#include "FuzzSupport.h"

#include "core/NamedFiles.h"
#include "model/ModelRun.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Template names that are each other's backups, each in either letter case.
const char* const Templates[] = {"a.fr3", "b.fr3", "_a.fr3", "__a.fr3", "_b.fr3"};

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

Scenario::Kind KindOf(FuzzedDataProvider& input) {
    return static_cast<Scenario::Kind>(input.ConsumeIntegralInRange(0, 3));
}

void AddName(FuzzedDataProvider& input, Scenario& scenario, const std::string& folder, const std::string& name,
             bool inSource) {
    Scenario::Name entry;
    entry.installed = folder + (input.ConsumeBool() ? Upper(name) : name);
    entry.source = folder + (input.ConsumeBool() ? Upper(name) : name);
    entry.inInstallation = KindOf(input);
    if (inSource) entry.inSource = KindOf(input);
    const auto locks = input.ConsumeIntegral<std::uint8_t>();
    entry.lockedInstalled = locks % 8 == 1;
    entry.lockedSource = locks % 8 == 2;
    scenario.names.push_back(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Scenario scenario;
    scenario.docFolder = !input.ConsumeBool();
    scenario.reportsFolder = !input.ConsumeBool();
    for (const char* name : Templates) AddName(input, scenario, "Reports\\", name, true);
    for (const NamedFile& file : NamedFiles) {
        AddName(input, scenario, file.subfolder, file.name, true);
        AddName(input, scenario, file.subfolder, std::string("_") + file.name, false);
    }
    constexpr unsigned long Errors[] = {5, 32, 112, 3};
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 1:
        case 2:
            scenario.failFromThen = input.ConsumeBool();
            scenario.failAt = input.ConsumeIntegralInRange(0, 120);
            scenario.error = Errors[input.ConsumeIntegralInRange(0, 3)];
            break;
        case 3: scenario.diskFullFrom = input.ConsumeIntegralInRange(0, 120); break;
        default: break;
    }
    if (input.ConsumeBool()) scenario.cutAt = input.ConsumeIntegralInRange(0, 120);
    scenario.secondSourceLacksNamedFiles = input.ConsumeBool();

    const std::string problems = CheckRuns(scenario);
    if (!problems.empty()) {
        std::fprintf(stderr, "%s", problems.c_str());
        FailCheck(__FILE__, __LINE__, "every rule holds after both runs");
    }
    return 0;
}
