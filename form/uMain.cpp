#include "uMain.h"

#include "base/ErrorText.h"
#include "base/Utf.h"
#include "classlib/Application.h"
#include "classlib/GaugeMath.h"
#include "core/CommandLine.h"
#include "core/NamedFiles.h"
#include "core/PathRules.h"
#include "core/ThrottledProgress.h"
#include "core/UpdateRun.h"
#include "system/MainProgram.h"
#include "system/OwnExecutable.h"
#include "system/RetryPacing.h"
#include "system/CopyPace.h"
#include "system/RetryingFileSystem.h"
#include "system/Win32FileSystem.h"
#include "window/UpdaterLayout.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <utility>

TfmUpdater* fmUpdater = nullptr;

namespace {

// The run's progress, served by the gauge, the application's title and the message loop at once.
class WindowProgress : public IProgress {
public:
    explicit WindowProgress(TCGauge& gauge) : gauge_(gauge) {}
    void SetGaugeMaximum(int maximum) override { gauge_.SetMaxValue(maximum); }
    void ShowGauge() override { gauge_.SetVisible(true); }
    void StepGauge() override { gauge_.AddProgress(1); }
    void SetTitle(const std::string& title) override { Application->SetTitle(title); }
    void Pump() override { Application->ProcessMessages(); }

private:
    TCGauge& gauge_;
};

// A long copy's turn between its blocks: the gauge moves on within the step it is at, and the
// window runs its messages at once, whenever the last pump was: the read that follows may take as
// long as a slow share takes.
class CopyPace : public ICopyPace {
public:
    CopyPace(TCGauge& gauge, ThrottledProgress& progress) : gauge_(gauge), progress_(progress) {}
    void Copied(std::uint64_t copied, std::uint64_t size) override {
        gauge_.SetStepPart(StepPart(copied, size));
        progress_.Flush();
    }

private:
    TCGauge& gauge_;
    ThrottledProgress& progress_;
};

std::uint32_t TickCount() { return GetTickCount(); }
// A pause before an operation is tried again runs the window's messages meanwhile: a run's pauses
// add up to more than a second at one file.
void Pause(std::uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
        Application->ProcessMessages();
    }
}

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

void TfmUpdater::RunUpdate() {
    WindowProgress window(CGauge1);
    ThrottledProgress progress(window, &TickCount);
    CopyPace pace(CGauge1, progress);
    Win32FileSystem system(pace);
    RetryPacing pacing(&TickCount, &Pause);
    RetryingFileSystem files(system, pacing);
    UpdateRun run(SourceDir, AppDir, files, progress, LogFile);
    run.RunUpdate();
    progress.Flush();
}
