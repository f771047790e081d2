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

// Asks the window for answers again and again, from its start until Stop, and keeps the longest
// wait. An answer still awaited at Stop, or none (the window is gone), ends the asking uncounted.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window)
        : asking_([this, window] {
              while (watching_) {
                  const Answer answer = AskWindow(window, RunLimitMs);
                  if (!watching_ || !answer.answered) break;
                  ++answers_;
                  if (answer.ms > longestMs_) longestMs_ = answer.ms;
              }
          }) {}
    ~AnswerWatch() {
        Stop();
        if (asking_.joinable()) asking_.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    void Stop() { watching_ = false; }
    // Waits for the asking to end; the watch's figures, printed as what was seen during what.
    void Report(const char* during) {
        if (asking_.joinable()) asking_.join();
        std::printf("%s, reads of %u ms: %d answers, the longest after %lu ms\n", during, ReadMs, answers_.load(),
                    static_cast<unsigned long>(longestMs_.load()));
    }

private:
    std::atomic<bool> watching_{true};
    std::atomic<int> answers_{0};
    std::atomic<DWORD> longestMs_{0};
    std::thread asking_;
};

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
    // The answer still awaited when the copy reaches the third hold waits on the hold: not counted.
    AnswerWatch duringCopy(window);
    share.Release(1);

    const bool reachedEnd = share.WaitUntilHeld(2, RunLimitMs);
    duringCopy.Stop();
    GetWindowRect(window, &bounds);
    SaveScreenshot(bounds, ThisProgramFolder() + "\\slow-share-pie-90.bmp");
    const COLORREF nearEnd = GaugeAt(bounds, 60.5, 0.7);
    // The end of the copy and the files after it, each read of theirs slow too.
    AnswerWatch toTheEnd(window);
    share.Release(2);
    asking.join();
    duringCopy.Report("between 30 % and 90 % of the copy");
    ASSERT_TRUE(reachedEnd) << "the copy never reached 90 % of the file";

    if (ScreenDpi() == 96) {
        // Along the radius at 60.5 %, between what the pie shows at the two holds.
        EXPECT_EQ(beforeEnd, clWhite) << "at a quarter of the copy the pie shows more than 59 %";
        EXPECT_EQ(nearEnd, GaugeForeColor) << "at 90 % of the copy the pie shows less than 61 %";
    }

    ASSERT_EQ(updater.WaitForExit(RunLimitMs), 0u);
    toTheEnd.Stop();
    toTheEnd.Report("from 90 % of the copy to the run's end");
    EXPECT_EQ(install.LogBytes(), install.ExpectedLog(arguments));
    for (const auto& [file, content] : install.Before()) {
        if (file == name) continue;
        EXPECT_EQ(install.Installed(file), install.NewContentOf(file)) << file;
    }
    EXPECT_TRUE(install.Installed(name) == std::string(NewSize, 'p')) << "the installed Pandex.exe is not the new one";
    EXPECT_TRUE(install.NoBackupLeft());
    EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u);
}

}  // namespace
