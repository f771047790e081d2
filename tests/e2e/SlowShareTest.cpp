#include "support/LinuxSide.h"
#include "support/UpdaterInstallation.h"

#include "base/Handles.h"
#include "classlib/WindowHandles.h"
#include "window/UpdaterLayout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

// The built updater copying a large new file from a slow share: a file system of the test's own
// whose every read takes 200 ms, which holds the copy at points of the file until the test has
// seen what it looks for there.
namespace {

constexpr std::uint64_t MiB = 1024ull * 1024;
constexpr unsigned ReadMs = 200;

// Whether the window answered a message within timeoutMs, and how long it took.
struct Answer {
    bool answered = false;
    DWORD ms = 0;
};

Answer AskWindow(HWND window, UINT timeoutMs) {
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
    return {answered, GetTickCount() - start};
}

// The screen's pixels of the window's rectangle, saved as a 24-bit BMP file.
void SaveScreenshot(const RECT& area, const std::string& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    WindowDC screen{nullptr};
    MemoryDC memory(CreateCompatibleDC(screen.get()));
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    {
        SelectGuard selected(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::string pixels(rowBytes * height, '\0');
    GetDIBits(memory.get(), bitmap.get(), 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
              DIB_RGB_COLORS);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += pixels;
    WriteTextFile(path, bytes);
}

// The screen's colour at the gauge's point a fraction of the way out from its centre along the
// radius through percent of a turn, clockwise from twelve o'clock, at 96 dots per inch.
COLORREF GaugeAt(const RECT& window, double percent, double fraction) {
    const double angle = percent * 3.6 * 3.14159265358979323846 / 180.0;
    const double halfWidth = UpdaterLayout.gauge1.bounds.width / 2.0;
    const double halfHeight = UpdaterLayout.gauge1.bounds.height / 2.0;
    const int x = window.left + UpdaterLayout.gauge1.bounds.left +
                  static_cast<int>(std::lround(halfWidth + fraction * halfWidth * std::sin(angle)));
    const int y = window.top + UpdaterLayout.gauge1.bounds.top +
                  static_cast<int>(std::lround(halfHeight - fraction * halfHeight * std::cos(angle)));
    WindowDC screen{nullptr};
    return GetPixel(screen.get(), x, y);
}

// Whether the window paints what was made invalid while it is asked to: the gauge's part of the
// window is invalidated from here, and its update region is empty only once its own thread has
// run the paint.
BOOL CALLBACK FindGauge(HWND child, LPARAM found) {
    char name[16] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) != "TCGauge") return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

HWND GaugeOf(HWND window) {
    HWND gauge = nullptr;
    EnumChildWindows(window, &FindGauge, reinterpret_cast<LPARAM>(&gauge));
    return gauge;
}

bool Repaints(HWND window, DWORD patienceMs) {
    const HWND gauge = GaugeOf(window);
    if (!gauge || !RedrawWindow(gauge, nullptr, nullptr, RDW_INVALIDATE)) return false;
    for (const DWORD start = GetTickCount();
         GetUpdateRect(gauge, nullptr, FALSE) && GetTickCount() - start < patienceMs;)
        Sleep(10);
    return !GetUpdateRect(gauge, nullptr, FALSE);
}

// The run ended as one without a slow share ends: every file the new one, name's new content all
// size bytes of 'p', the log whole and the main program started.
void ExpectTheRunEndedRight(const UpdaterInstallation& install, ChildProcess& updater, const std::string& arguments,
                            const std::string& name, std::uint64_t size) {
    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    EXPECT_EQ(install.LogBytes(), install.ExpectedLog(arguments));
    for (const auto& [file, content] : install.Before()) {
        if (file == name) continue;
        EXPECT_EQ(install.Installed(file), install.NewContentOf(file)) << file;
    }
    EXPECT_TRUE(install.Installed(name) == std::string(size, 'p')) << "the installed " << name << " is not the new one";
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

int ScreenDpi() {
    WindowDC screen{nullptr};
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

// Pandex.exe, 6 MiB, is the fourth named file and there are no templates: its copy runs while
// the gauge stands at 8 of 14 steps (57 %), and its step ends at 9 (64 %). The copy is held at a
// quarter of the file (the pie shows 58 %), at 30 % and at 90 % (63 %). A close request and a
// message come at the first hold; the message's answer must come before the copy reaches the
// second. From there to the third, the test asks the window for an answer again and again and
// prints the longest wait.
TEST(SlowShare, TheWindowAnswersAndThePieMovesDuringALongCopyAndACloseRequestLetsTheRunEnd) {
    constexpr std::uint64_t NewSize = 6 * MiB;
    const std::vector<std::uint64_t> holds = {NewSize / 4, NewSize * 3 / 10, NewSize * 9 / 10};
    UpdaterInstallation install("slow-share", {});
    const std::string name = "Pandex.exe";
    WriteFileOfSize(install.SourceDir() + name, NewSize, 'p');
    if (UnixPath(install.AppDir()).empty()) GTEST_SKIP() << "needs Wine: the share is a file system of the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to serve the slow share";
    HeldRead share(install.SourceDir(), name, holds, ReadMs);
    ASSERT_TRUE(share.Mounted()) << "the new version's folder was not mounted";

    const std::string arguments = " " + Quote(install.SourceDir());
    ChildProcess updater(install.Updater(), Quote(install.Updater()) + arguments);
    const HWND window = updater.WaitForWindow("TfmUpdater", 30000);
    ASSERT_NE(window, nullptr);
    RECT bounds{};

    ASSERT_TRUE(share.WaitUntilHeld(0, RunLimitMs)) << "the copy never reached a quarter of the file";
    GetWindowRect(window, &bounds);
    SaveScreenshot(bounds, ThisProgramFolder() + "\\slow-share-pie-25.bmp");
    const COLORREF beforeEnd = GaugeAt(bounds, 60.5, 0.7);
    PostMessageW(window, WM_CLOSE, 0, 0);
    std::atomic<bool> answered{false};
    std::thread asking([&] { answered = AskWindow(window, RunLimitMs).answered; });
    share.Release(0);

    // The copy stands at the second hold now: an answer given, it was given during the copy.
    ASSERT_TRUE(share.WaitUntilHeld(1, RunLimitMs)) << "the copy never reached 30 % of the file";
    for (DWORD start = GetTickCount(); !answered && GetTickCount() - start < 60000;) Sleep(10);
    EXPECT_TRUE(answered) << "the window answered no message while the copy stood between 25 % and 30 %";
    std::atomic<bool> measuring{true};
    std::atomic<DWORD> longestMs{0};
    std::atomic<int> answers{0};
    share.Release(1);
    // An answer that comes once the copy has reached the third hold is not counted.
    std::thread measure([&] {
        while (measuring) {
            const Answer answer = AskWindow(window, RunLimitMs);
            if (!measuring || !answer.answered) break;
            ++answers;
            if (answer.ms > longestMs) longestMs = answer.ms;
        }
    });

    const bool reachedEnd = share.WaitUntilHeld(2, RunLimitMs);
    measuring = false;
    GetWindowRect(window, &bounds);
    SaveScreenshot(bounds, ThisProgramFolder() + "\\slow-share-pie-90.bmp");
    const COLORREF nearEnd = GaugeAt(bounds, 60.5, 0.7);
    share.Release(2);
    asking.join();
    measure.join();
    ASSERT_TRUE(reachedEnd) << "the copy never reached 90 % of the file";
    std::printf("between 30 %% and 90 %% of the copy, reads of %u ms: %d answers, the longest after %lu ms\n", ReadMs,
                answers.load(), static_cast<unsigned long>(longestMs.load()));

    if (ScreenDpi() == 96) {
        // Along the radius at 60.5 %, between what the pie shows at the two holds.
        EXPECT_EQ(beforeEnd, clWhite) << "at a quarter of the copy the pie shows more than 59 %";
        EXPECT_EQ(nearEnd, GaugeForeColor) << "at 90 % of the copy the pie shows less than 61 %";
    }

    ExpectTheRunEndedRight(install, updater, arguments, name, NewSize);
}

// Long enough for any load: a window that runs its messages answers within moments, one whose
// thread is held does not answer before the hold is released.
constexpr DWORD PatienceMs = 20000;

// The longest wait for an answer of each phase of a run, asked again and again from another thread;
// an answer counts for the phase in which it was asked. A window that gives none within PatienceMs
// (or has gone) is asked no more.
class AnswerWatch {
public:
    static constexpr int Phases = 2;
    explicit AnswerWatch(HWND window)
        : asking_([this, window] {
              while (!stop_) {
                  const int phase = phase_;
                  const Answer answer = AskWindow(window, PatienceMs);
                  if (answer.ms > longestMs_[phase]) longestMs_[phase] = answer.ms;
                  if (!answer.answered) break;
                  ++answers_[phase];
              }
          }) {}
    ~AnswerWatch() { Stop(); }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    void NextPhase() { ++phase_; }
    void Stop() {
        stop_ = true;
        if (asking_.joinable()) asking_.join();
    }
    int Answers(int phase) const { return answers_[phase]; }
    DWORD LongestMs(int phase) const { return longestMs_[phase]; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> phase_{0};
    std::atomic<int> answers_[Phases] = {};
    std::atomic<DWORD> longestMs_[Phases] = {};
    std::thread asking_;
};

// Pandex.exe, 2 MiB, the fourth named file, with no templates: its copy runs while the gauge stands
// at 8 of 14 steps (57 %) and its step ends at 9 (64 %). The share holds the copy's read at half the
// file (the pie shows 60 %) and at three quarters (62 %), then the first read of the next file,
// VaultDesk.exe, then that of the last one, cc3270mt.dll: at each, with the run's thread waiting
// on the share, the window must answer a message and repaint. Meanwhile another thread asks the
// window for an answer again and again and prints the longest wait, during Pandex.exe's copy up to
// the next file's first read, and from there to the last file's.
TEST(SlowShare, TheWindowAnswersAndRepaintsWhileACopysReadOrTheNextFilesFirstReadIsHeld) {
    constexpr std::uint64_t NewSize = 2 * MiB;
    UpdaterInstallation install("held-share", {});
    const std::string name = "Pandex.exe";
    WriteFileOfSize(install.SourceDir() + name, NewSize, 'p');
    if (UnixPath(install.AppDir()).empty()) GTEST_SKIP() << "needs Wine: the share is a file system of the Linux side";
    if (!HeldRead::Available()) GTEST_SKIP() << "needs FUSE (/dev/fuse) to serve the slow share";
    const std::vector<std::string> nextFiles = {"VaultDesk.exe", "cc3270mt.dll"};
    HeldRead share(install.SourceDir(), name, {NewSize / 2, NewSize * 3 / 4}, ReadMs, nextFiles);
    ASSERT_TRUE(share.Mounted()) << "the new version's folder was not mounted";

    const std::string arguments = " " + Quote(install.SourceDir());
    ChildProcess updater(install.Updater(), Quote(install.Updater()) + arguments);
    const HWND window = updater.WaitForWindow("TfmUpdater", 30000);
    ASSERT_NE(window, nullptr);
    AnswerWatch watch(window);
    const bool at96Dpi = ScreenDpi() == 96;
    RECT bounds{};

    struct Hold {
        const char* where;
        std::string screenshot;
        // Along the radius at these percentages: filled, then still white.
        double filledAt, whiteAt;
    };
    const Hold reads[] = {
        {"half of Pandex.exe's copy", "slow-share-held-50.bmp", 59.0, 61.0},
        {"three quarters of Pandex.exe's copy", "slow-share-held-75.bmp", 61.5, 63.5},
    };
    for (std::size_t hold = 0; hold < std::size(reads); ++hold) {
        const Hold& at = reads[hold];
        ASSERT_TRUE(share.WaitUntilHeld(hold, RunLimitMs)) << "the copy never reached " << at.where;
        ASSERT_TRUE(AskWindow(window, PatienceMs).answered) << "no answer while the read at " << at.where << " is held";
        EXPECT_TRUE(Repaints(window, PatienceMs)) << "no paint while the read at " << at.where << " is held";
        GetWindowRect(window, &bounds);
        SaveScreenshot(bounds, ThisProgramFolder() + "\\" + at.screenshot);
        if (at96Dpi) {
            EXPECT_EQ(GaugeAt(bounds, at.filledAt, 0.7), GaugeForeColor)
                << "at " << at.where << ", the pie is not past " << at.filledAt << " %";
            EXPECT_EQ(GaugeAt(bounds, at.whiteAt, 0.7), clWhite)
                << "at " << at.where << ", the pie is past " << at.whiteAt << " %";
        }
        share.Release(hold);
    }
    for (std::size_t file = 0; file < nextFiles.size(); ++file) {
        const std::string& next = nextFiles[file];
        ASSERT_TRUE(share.WaitUntilFirstReadHeld(file, RunLimitMs)) << next << " was never read";
        EXPECT_TRUE(AskWindow(window, PatienceMs).answered)
            << "no answer while the first read of " << next << " is held";
        EXPECT_TRUE(Repaints(window, PatienceMs)) << "no paint while the first read of " << next << " is held";
        if (file == 0)
            watch.NextPhase();
        else
            watch.Stop();
        share.ReleaseFirstRead(file);
    }
    std::printf(
        "reads of %u ms; the longest wait for an answer during %s's copy up to the next file's first read: "
        "%lu ms (%d answers); from there to the last file's: %lu ms (%d answers)\n",
        ReadMs, name.c_str(), static_cast<unsigned long>(watch.LongestMs(0)), watch.Answers(0),
        static_cast<unsigned long>(watch.LongestMs(1)), watch.Answers(1));

    ExpectTheRunEndedRight(install, updater, arguments, name, NewSize);
}

}  // namespace
