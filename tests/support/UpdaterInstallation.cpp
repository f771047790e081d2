#include "UpdaterInstallation.h"

#include <windows.h>

UpdaterInstallation::UpdaterInstallation(const std::string& label, const std::vector<std::string>& templates,
                                         const std::string& parent)
    : Installation(label, parent) {
    AddFamily(templates);
    CopyFileA(BuiltProgram("OstrelUpdater.exe").c_str(), Updater().c_str(), FALSE);
    CopyFileA(BuiltProgram("standin_main.exe").c_str(), (SourceDir() + "ostrellib.exe").c_str(), FALSE);
}

std::string UpdaterInstallation::NewContentOf(const std::string& name) const {
    if (name == "ostrellib.exe") return ReadTextFile(SourceDir() + name);
    return Installation::NewContentOf(name);
}

std::vector<std::string> UpdaterInstallation::MainProgramStarts(DWORD waitMs) const {
    return LogLines(WaitForFile(AppDir() + "started.log", waitMs));
}

std::string UpdaterInstallation::SucceededGroup(const std::string& name) const {
    const std::string target = AppDir() + name;
    const std::string backup = AppDir() + BackupOf(name);
    return "Renaming file: " + Quote(target) + " to " + Quote(backup) +
           "\r\nCopying file: " + Quote(SourceDir() + name) + " to " + Quote(target) + "\r\nCopying OK\r\n";
}

DWORD UpdaterInstallation::Run(const std::string& arguments, const StartOptions& options, DWORD timeoutMs) {
    ChildProcess updater(Updater(), Quote(Updater()) + arguments, options);
    if (!updater.Started()) return STILL_ACTIVE;
    return updater.WaitForExit(timeoutMs);
}
