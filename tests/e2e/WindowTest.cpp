#include "classlib/WindowHandles.h"
#include "support/UpdaterInstallation.h"
#include "window/UpdaterLayout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

// The updater's window as another program sees it: its frame, shape, place and pixels.
namespace {

struct ScreenPixels {
    COLORREF At(int x, int y) const { return GetPixel(screen.get(), x, y); }
    WindowDC screen{nullptr};
};

// The updater at its start, with its window up and waiting for the first tick.
struct ShownUpdater {
    explicit ShownUpdater(const std::vector<std::string>& templates = {"a.fr3"})
        : install("window", templates),
          process(install.Updater(), Quote(install.Updater()) + " " + Quote(install.SourceDir())),
          window(process.WaitForWindow("TfmUpdater", 30000)) {
        const DWORD start = GetTickCount();
        while (window && !IsWindowVisible(window) && GetTickCount() - start < 5000) Sleep(5);
    }
    RECT Bounds() const {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }
    UpdaterInstallation install;
    ChildProcess process;
    HWND window;
};

bool InRegion(HWND window, int x, int y) {
    const GdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    return GetWindowRgn(window, region.get()) != ERROR && PtInRegion(region.get(), x, y);
}

// Waits until the pixel at (x, y) has the colour, or gives up.
bool PixelBecomes(const ScreenPixels& screen, int x, int y, COLORREF color, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        if (screen.At(x, y) == color) return true;
        Sleep(2);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}

int ScreenDpi() {
    ScreenPixels screen;
    return GetDeviceCaps(screen.screen.get(), LOGPIXELSY);
}

TEST(Window, WaitsAsABorderlessCentredEllipseUnderTheApplicationTitle) {
    ShownUpdater updater;
    ASSERT_NE(updater.window, nullptr);
    ASSERT_TRUE(IsWindowVisible(updater.window));
    if (ScreenDpi() != 96) GTEST_SKIP() << "sizes are those of 96 dots per inch";

    RECT client{};
    GetClientRect(updater.window, &client);
    EXPECT_EQ(client.right, 136);
    EXPECT_EQ(client.bottom, 126);
    const RECT r = updater.Bounds();
    EXPECT_EQ(r.right - r.left, 136) << "no frame";
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_EQ((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    const LONG style = GetWindowLongA(updater.window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

    char title[64] = "";
    GetWindowTextA(updater.window, title, sizeof title);
    EXPECT_STREQ(title, "Ostrel Updater");

    EXPECT_TRUE(InRegion(updater.window, 68, 63));
    EXPECT_TRUE(InRegion(updater.window, 68, 2));
    EXPECT_TRUE(InRegion(updater.window, 2, 63));
    for (const POINT corner : {POINT{2, 2}, POINT{133, 2}, POINT{2, 123}, POINT{133, 123}})
        EXPECT_FALSE(InRegion(updater.window, corner.x, corner.y)) << corner.x << "," << corner.y;

    // The panel's colour inside the ellipse, away from the caption.
    ScreenPixels screen;
    EXPECT_TRUE(PixelBecomes(screen, r.left + 68, r.top + 20, PanelColor, 1000));
    EXPECT_TRUE(PixelBecomes(screen, r.left + 68, r.top + 105, PanelColor, 1000));
    EXPECT_TRUE(PixelBecomes(screen, r.left + 20, r.top + 63, PanelColor, 1000));
}

TEST(Window, TheGaugeFillsClockwiseAndEndsFull) {
    std::vector<std::string> templates;
    for (int i = 0; i < 400; ++i) templates.push_back("t" + std::to_string(i) + ".fr3");
    ShownUpdater updater(templates);
    ASSERT_NE(updater.window, nullptr);
    if (ScreenDpi() != 96) GTEST_SKIP() << "places are those of 96 dots per inch";
    const RECT r = updater.Bounds();
    const int gaugeLeft = r.left + 20;
    const int gaugeTop = r.top + 20;
    ScreenPixels screen;

    // Just right of twelve o'clock the sector comes first; the left half stays white until half way.
    ASSERT_TRUE(PixelBecomes(screen, gaugeLeft + 55, gaugeTop + 8, GaugeForeColor, 20000));
    EXPECT_EQ(screen.At(gaugeLeft + 20, gaugeTop + 43), clWhite);
    EXPECT_EQ(screen.At(gaugeLeft + 48, gaugeTop + 0), GaugeForeColor) << "the outline";
    EXPECT_EQ(screen.At(gaugeLeft + 2, gaugeTop + 2), PanelColor) << "outside the ellipse";
    // The percentage inverts what lies beneath it: some pixel at the centre is neither white,
    // the sector's colour nor the panel's.
    bool text = false;
    for (int dx = -12; dx <= 12 && !text; ++dx) {
        for (int dy = -4; dy <= 4 && !text; ++dy) {
            const COLORREF c = screen.At(gaugeLeft + 48 + dx, gaugeTop + 43 + dy);
            text = c != clWhite && c != GaugeForeColor && c != PanelColor;
        }
    }
    EXPECT_TRUE(text) << "no percentage drawn";

    char title[MAX_PATH] = "";
    GetWindowTextA(updater.window, title, sizeof title);
    EXPECT_EQ(std::string(title).rfind(updater.install.SourceDir() + "Reports\\t", 0), 0u) << title;

    // Full at the end: the left half too is the sector's colour.
    EXPECT_TRUE(PixelBecomes(screen, gaugeLeft + 20, gaugeTop + 43, GaugeForeColor, RunLimitMs));
    EXPECT_EQ(updater.process.WaitForExit(RunLimitMs), 0u);
}

// Run by CTest alone, with the screen set to 144 dots per inch.
TEST(WindowAt144Dpi, GrowsWithTheScreenWhileItsCornersStay150) {
    if (!std::getenv("OSTREL_TEST_DPI"))
        GTEST_SKIP() << "needs OSTREL_TEST_DPI: run as scripts/test -R e2e_window_144dpi (tests/e2e/at-dpi sets the "
                        "screen's dots per inch)";
    if (ScreenDpi() != 144) GTEST_SKIP() << "the screen is not at 144 dots per inch";
    ShownUpdater updater;
    ASSERT_NE(updater.window, nullptr);
    RECT client{};
    GetClientRect(updater.window, &client);
    EXPECT_EQ(client.right, 204);
    EXPECT_EQ(client.bottom, 189);
    const RECT r = updater.Bounds();
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    // A rounded rectangle: inside near the top where an ellipse would not be, corners cut.
    EXPECT_TRUE(InRegion(updater.window, 80, 2));
    EXPECT_TRUE(InRegion(updater.window, 102, 94));
    EXPECT_FALSE(InRegion(updater.window, 2, 2));
    EXPECT_FALSE(InRegion(updater.window, 30, 5));

    HWND panel = FindWindowExA(updater.window, nullptr, "TPanel", nullptr);
    ASSERT_NE(panel, nullptr);
    HWND gauge = FindWindowExA(panel, nullptr, "TCGauge", nullptr);
    ASSERT_NE(gauge, nullptr);
    RECT g{};
    GetWindowRect(gauge, &g);
    EXPECT_EQ(g.left - r.left, 30);
    EXPECT_EQ(g.top - r.top, 30);
    EXPECT_EQ(g.right - g.left, 144);
    EXPECT_EQ(g.bottom - g.top, 129);
}

}  // namespace
