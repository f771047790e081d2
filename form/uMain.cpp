#include "uMain.h"

#include "ProgressMailbox.h"

#include "base/ErrorText.h"
#include "base/Utf.h"
#include "classlib/Application.h"
#include "classlib/BackgroundWork.h"
#include "classlib/GaugeMath.h"
#include "core/CommandLine.h"
#include "core/NamedFiles.h"
#include "core/PathRules.h"
#include "core/UpdateRun.h"
#include "system/MainProgram.h"
#include "system/OwnExecutable.h"
#include "system/RetryPacing.h"
#include "system/RetryingFileSystem.h"
#include "system/Win32FileSystem.h"
#include "window/UpdaterLayout.h"

#include <windows.h>

#include <cstdint>
#include <utility>

TfmUpdater* fmUpdater = nullptr;

namespace {

// What the run's mailbox holds, shown on the gauge and the title; only what changed since the last
// look, so that a gauge that stands still is not painted again.
class ShownProgress {
public:
    explicit ShownProgress(TCGauge& gauge) : gauge_(gauge) {}
    void Show(const ProgressMailbox::News& news) {
        if (news == shown_) return;
        if (news.maximumSet && (!shown_.maximumSet || news.maximum != shown_.maximum)) gauge_.SetMaxValue(news.maximum);
        if (news.steps != shown_.steps) gauge_.SetProgress(news.steps);
        if (news.gaugeVisible) gauge_.SetVisible(true);
        gauge_.SetStepPart(StepPart(news.copied, news.size));
        if (news.titleSet && (!shown_.titleSet || news.title != shown_.title)) Application->SetTitle(news.title);
        shown_ = news;
    }

private:
    TCGauge& gauge_;
    ProgressMailbox::News shown_;
};

std::uint32_t TickCount() { return GetTickCount(); }
void Pause(std::uint32_t ms) { Sleep(ms); }

}  // namespace

TfmUpdater::TfmUpdater()
    : TForm(UpdaterLayout.form),
      Timer1(UpdaterLayout.timer1),
      Panel1(*this, UpdaterLayout.panel1),
      CGauge1(Panel1, UpdaterLayout.gauge1) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    Timer1.OnTimer = [this] { Timer1Timer(); };
}

void TfmUpdater::FormCreate() {
    const std::string commandLine = Utf8FromWide(GetCommandLineW());
    SourceDir = CommandLineArgument(commandLine, 1);
    AppDir = DirectoryPart(OwnExecutablePath()) + "\\";

    LogFile.Open(LogPath());
    LogFile.FormCreate();
    LogFile.CommandLine(commandLine);

    // The region is the window's once set; until then it is ours to free.
    const int corner = UpdaterLayout.regionCorner;
    GdiObject<HRGN> region(CreateRoundRectRgn(0, 0, ClientWidth(), ClientHeight(), corner, corner));
    if (SetWindowRgn(Handle(), region.get(), TRUE)) (void)region.Take();

    Application->ProcessMessages();
}

void TfmUpdater::FormShow() {
    Application->ProcessMessages();
    LogFile.FormShowStart();
    if (SourceDir.empty()) Close();
    LogFile.FormShowEnd();
}

void TfmUpdater::Timer1Timer() {
    Timer1.SetEnabled(false);
    if (!SourceDir.empty()) {
        RunUpdate();
        const std::string mainProgram = AppDir + MainProgramName;
        // The run is over: an updater that the main program starts may go ahead at once. The
        // log stays open until the start is made, so that a failed start's line goes through
        // the stream that wrote the rest.
        claim_.End();
        if (const unsigned long error = StartMainProgram(mainProgram)) ReportFailedStart(mainProgram, error);
        LogFile.Close();
    }
    Application->Terminate();
}

// The run is over; the line ends the log, and the box stays until the user has read it, so that
// a failed start is never taken for a good one.
void TfmUpdater::ReportFailedStart(const std::string& program, unsigned long error) {
    const std::string text = ErrorTextOf(error, program);
    LogFile.StartFailed(program, text);
    LogFile.Close();
    const std::string message = "The update has ended, but the program could not be started:\n" + program + "\n\n" +
                                text + ".\n\nThe update log:\n" + LogPath();
    MessageBoxW(Handle(), WideFromUtf8(message).c_str(), WideFromUtf8(UpdaterTitle).c_str(), MB_OK | MB_ICONERROR);
}

std::string TfmUpdater::LogPath() const { return CombinePath(AppDir, UpdateLog::LogName); }

void TfmUpdater::HoldClaim(InstallationClaim claim) { claim_ = std::move(claim); }

// The run, its files and its log work on a thread of their own, so that no file operation, however
// long it takes, keeps the window from painting and answering.
void TfmUpdater::RunUpdate() {
    ProgressMailbox progress;
    ShownProgress shown(CGauge1);
    RunInBackground(
        [&] {
            Win32FileSystem system(progress.Pace());
            RetryPacing pacing(&TickCount, &Pause);
            RetryingFileSystem files(system, pacing);
            UpdateRun run(SourceDir, AppDir, files, progress, LogFile);
            run.RunUpdate();
        },
        [&] { shown.Show(progress.Latest()); });
}
