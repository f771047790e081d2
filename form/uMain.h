#pragma once

#include "classlib/CGauge.h"
#include "classlib/Form.h"
#include "classlib/Panel.h"
#include "classlib/Timer.h"
#include "core/UpdateLog.h"
#include "system/InstallationClaim.h"

#include <string>

// The application's title: its taskbar button's until the run names the files, and its boxes'.
inline constexpr const char* UpdaterTitle = "Ostrel Updater";

// The updater's one window. It holds the state of a run: created, it opens the log; shown, it
// notes so (and closes at once without a source); at the timer's first tick it updates the
// installation, starts the main program and ends the application.
class TfmUpdater : public TForm {
public:
    TfmUpdater();

    // Built in this order. Timer1 comes first: its 1500 ms count from the components' creation,
    // and building Panel1 makes the form's window, which can take a while.
    TTimer Timer1;
    TPanel Panel1;
    TCGauge CGauge1;

    void FormCreate();
    void Timer1Timer();
    void FormShow();

    // The claim on the installation, taken before the window was made; held until the main
    // program is started, or to the end.
    void HoldClaim(InstallationClaim claim);

private:
    void RunUpdate();
    // The main program could not be started: the log and the user are told.
    void ReportFailedStart(const std::string& program, unsigned long error);
    std::string LogPath() const;

    // UTF-8, as every text of the program; the system's names as it holds them.
    std::string SourceDir;
    std::string AppDir;
    UpdateLog LogFile;
    InstallationClaim claim_;
};

extern TfmUpdater* fmUpdater;
