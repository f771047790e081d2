#pragma once

#include "Installation.h"
#include "UpdaterProcess.h"

#include <string>
#include <vector>

// An installation with the built updater in it, whose new version's main program is the
// stand-in that records how it was started.
class UpdaterInstallation : public Installation {
public:
    explicit UpdaterInstallation(const std::string& label, const std::vector<std::string>& templates = {"a.fr3"},
                                 const std::string& parent = "");
    ~UpdaterInstallation() { KillProcessesUnder(Root()); }

    std::string Updater() const { return AppDir() + "OstrelUpdater.exe"; }
    std::string LogBytes() const { return ReadTextFile(AppDir() + "OstrelUpdater.log"); }
    // One line for each start of the main program, once it has written it.
    std::vector<std::string> MainProgramStarts(DWORD waitMs) const;
    // The lines a run writes for one file whose copy succeeds.
    std::string SucceededGroup(const std::string& name) const;
    // The lines a run writes for one file whose step fails with error's text having moved nothing
    // (its new file cannot be opened, or the installed one cannot be moved to its backup): no
    // rename back, for a template and a named file alike.
    std::string FailedGroup(const std::string& name, const std::string& errorText) const;
    std::string NewContentOf(const std::string& name) const;
    // The whole log of a run started with "<updater>" + arguments, every copy succeeding but that
    // of lacking, a named file that the source lacks.
    std::string ExpectedLog(const std::string& arguments, const std::string& lacking = "") const;
    // The reason that the log gives on the line after name's copy line when it is a failed copy
    // ("Copying FAILED (<reason>)", nothing after it); empty otherwise.
    std::string ReasonOfFailedCopy(const std::string& name) const;

    // Starts the updater with "<updater>" followed by arguments, and waits for its end.
    DWORD Run(const std::string& arguments, const StartOptions& options = {}, DWORD timeoutMs = RunLimitMs);

private:
    std::vector<std::string> templates_;
};
