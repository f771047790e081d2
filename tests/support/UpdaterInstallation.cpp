#include "UpdaterInstallation.h"

#include "core/NamedFiles.h"

#include <windows.h>

#include <algorithm>
#include <regex>

UpdaterInstallation::UpdaterInstallation(const std::string& label, const std::vector<std::string>& templates,
                                         const std::string& parent)
    : Installation(label, parent), templates_(templates) {
    AddFamily(templates);
    CopyTestFile(BuiltProgram("OstrelUpdater.exe"), Updater());
    // Both main programs run, so that a run which keeps the installed one ends as usual; the
    // bytes behind the old one's image tell it from the new.
    const std::string standIn = ReadTextFile(BuiltProgram("standin_main.exe"));
    AddInstalled("ostrellib.exe", standIn + "old");
    CopyTestFile(BuiltProgram("standin_main.exe"), SourceDir() + "ostrellib.exe");
}

std::string UpdaterInstallation::NewContentOf(const std::string& name) const {
    if (name == "ostrellib.exe") return ReadTextFile(SourceDir() + name);
    return Installation::NewContentOf(name);
}

std::vector<std::string> UpdaterInstallation::MainProgramStarts(DWORD waitMs) const {
    // WaitForFile returns once the file holds a byte, so a start recorded after that moment is not
    // in the result.
    return LogLines(WaitForFile(AppDir() + "started.log", waitMs));
}

std::string UpdaterInstallation::SucceededGroup(const std::string& name) const {
    const std::string target = AppDir() + name;
    const std::string backup = AppDir() + BackupOf(name);
    return "Renaming file: " + Quote(target) + " to " + Quote(backup) +
           "\r\nCopying file: " + Quote(SourceDir() + name) + " to " + Quote(target) + "\r\nCopying OK\r\n";
}

std::string UpdaterInstallation::FailedGroup(const std::string& name, const std::string& errorText) const {
    const std::string target = AppDir() + name;
    const std::string backup = AppDir() + BackupOf(name);
    return "Renaming file: " + Quote(target) + " to " + Quote(backup) +
           "\r\nCopying file: " + Quote(SourceDir() + name) + " to " + Quote(target) + "\r\nCopying FAILED (" +
           errorText + ")\r\n";
}

std::string UpdaterInstallation::ExpectedLog(const std::string& arguments, const std::string& lacking) const {
    // arguments follows the closing quote directly, as in Run, so it has to bring its own leading
    // space.
    std::string log = "TfmUpdater::FormCreate\r\n" + Quote(Updater()) + arguments +
                      "\r\nTfmUpdater::FormShow 1\r\nTfmUpdater::FormShow 2\r\nSTART\r\n";
    // The templates come in the order of the system's enumeration, which sorts them by name.
    std::vector<std::string> templates = templates_;
    std::sort(templates.begin(), templates.end());
    for (const std::string& name : templates) log += SucceededGroup("Reports\\" + name);
    for (const NamedFile& file : NamedFiles) {
        const std::string name = std::string(file.subfolder) + file.name;
        log += name == lacking ? FailedGroup(name, SystemErrorText(2 /* file not found */)) : SucceededGroup(name);
    }
    return log;
}

std::string UpdaterInstallation::ReasonOfFailedCopy(const std::string& name) const {
    const std::string log = LogBytes();
    const std::string copying =
        "Copying file: " + Quote(SourceDir() + name) + " to " + Quote(AppDir() + name) + "\r\n";
    const std::size_t at = log.find(copying);
    if (at == std::string::npos) return "";
    const std::size_t next = at + copying.size();
    // Without a further line end, find gives npos and the count stays larger than what is left, so
    // substr takes the rest of the log.
    const std::string line = log.substr(next, log.find("\r\n", next) - next);
    std::smatch failed;
    // The whole line has to match: "Copying OK" gives an empty result, and "Copying FAILED (a
    // (b))" gives "a (b)".
    return std::regex_match(line, failed, std::regex(R"(Copying FAILED \((.+)\))")) ? failed[1].str() : "";
}

DWORD UpdaterInstallation::Run(const std::string& arguments, const StartOptions& options, DWORD timeoutMs) {
    ChildProcess updater(Updater(), Quote(Updater()) + arguments, options);
    // STILL_ACTIVE stands for a failed start as well as for a time-out; after a time-out,
    // updater's destructor kills the process on return.
    if (!updater.Started()) return STILL_ACTIVE;
    return updater.WaitForExit(timeoutMs);
}
