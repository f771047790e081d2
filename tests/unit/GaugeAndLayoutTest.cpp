#include "classlib/GaugeMath.h"
#include "window/UpdaterLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

TEST(GaugePercent, IsRoundedDownAndZeroForAnEmptyRange) {
    struct Case {
        int minValue, maxValue, progress, expected;
    };
    // 13 of 14 is 92.86 percent and gives 92, so 100 appears only at the maximum. The ranges 5..5
    // and 0..0 would divide by zero, and INT_MAX - 1 would overflow an int if multiplied by 100.
    const Case cases[] = {
        {0, 100, 0, 0},      {0, 100, 50, 50}, {0, 100, 100, 100}, {0, 14, 1, 7},
        {0, 14, 13, 92},     {0, 14, 14, 100}, {0, 3, 1, 33},      {0, 3, 2, 66},
        {5, 5, 5, 0},        {0, 0, 0, 0},     {10, 20, 15, 50},   {0, INT_MAX, INT_MAX - 1, 99},
        {0, 4014, 4013, 99}, {0, 4014, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugePercent(c.minValue, c.maxValue, c.progress), c.expected)
            << c.minValue << ".." << c.maxValue << " at " << c.progress;
}

// Between two steps the gauge shows the part of the next one done, never that step itself nor
// more than the maximum; a part of nothing is no part.
TEST(GaugePercent, WithAStepsPartStaysBelowTheNextStep) {
    struct Case {
        std::uint64_t done, total;
        int minValue, maxValue, progress, expected;
    };
    const Case cases[] = {
        {0, 100, 0, 14, 8, 57},
        {25, 100, 0, 14, 8, 58},
        {90, 100, 0, 14, 8, 63},
        {99, 100, 0, 14, 8, 64},
        {100, 100, 0, 14, 8, 64},
        {5000, 100, 0, 14, 8, 64},
        {0, 100, 0, 14, 9, 64},
        {99, 100, 0, 14, 13, 99},
        {50, 100, 0, 14, 14, 100},
        {1, 0, 0, 14, 8, 57},
        {1023, 1024, 0, 4014, 4013, 99},
        {1, 2, 5, 5, 5, 0},
        {1, 2, 10, 20, 15, 55},
        {1ull << 62, 1ull << 63, 0, 2, 0, 25},
        {1, 2, 0, INT_MAX, INT_MAX - 1, 99},
    };
    for (const Case& c : cases) {
        const int part = StepPart(c.done, c.total);
        EXPECT_LT(part, StepParts);
        EXPECT_EQ(GaugePercent(c.minValue, c.maxValue, c.progress, part), c.expected)
            << c.minValue << ".." << c.maxValue << " at " << c.progress << " and " << c.done << " of " << c.total;
        EXPECT_LE(GaugePercent(c.minValue, c.maxValue, c.progress, part),
                  GaugePercent(c.minValue, c.maxValue, std::min(c.progress + 1, c.maxValue)));
    }
}

TEST(PieSectorEnd, RunsClockwiseFromTwelve) {
    struct Case {
        int percent, x, y;
    };
    // In a box of 96 by 86 the centre is (48, 43), so the quarters end at the middle of the top,
    // right, bottom and left edges.
    const Case cases[] = {{0, 48, 0}, {25, 96, 43}, {50, 48, 86}, {75, 0, 43}};
    for (const Case& c : cases) {
        const PiePoint end = PieSectorEnd(96, 86, c.percent);
        EXPECT_EQ(end.x, c.x) << c.percent << " %";
        EXPECT_EQ(end.y, c.y) << c.percent << " %";
    }
}

TEST(UpdaterLayout, ColoursAreTheStoredNumbersOfTheirComponents) {
    struct Case {
        TColor color;
        int red, green, blue;
        TColor stored;  // as the window system keeps it
    };
    const Case cases[] = {
        {PanelColor, 225, 236, 242, 15920353},
        {CaptionColor, 3, 51, 80, 5255939},
        {GaugeForeColor, 170, 198, 217, 14272170},
        {clWhite, 255, 255, 255, 16777215},
    };
    for (const Case& c : cases) {
        // Red is the lowest byte: 225 + 236 * 256 + 242 * 65536 = 15920353 for the first row.
        EXPECT_EQ(c.color, static_cast<TColor>(c.red | (c.green << 8) | (c.blue << 16)))
            << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(c.color, c.stored) << c.red << "," << c.green << "," << c.blue;
    }
    EXPECT_EQ(UpdaterLayout.panel1.color, PanelColor);
    EXPECT_EQ(UpdaterLayout.panel1.captionColor, CaptionColor);
    EXPECT_EQ(UpdaterLayout.gauge1.foreColor, GaugeForeColor);
    EXPECT_EQ(UpdaterLayout.gauge1.backColor, clWhite);
}

// The panel fills the form; the gauge sits in it, 20 pixels from every side.
TEST(UpdaterLayout, GaugeFillsThePanelInsideItsBorder) {
    const TUpdaterLayout& layout = UpdaterLayout;
    const int border = 20;
    EXPECT_EQ(layout.gauge1.bounds.left, border);
    EXPECT_EQ(layout.gauge1.bounds.top, border);
    // The size is worked out from the form's, so changing one without the other fails here.
    EXPECT_EQ(layout.gauge1.bounds.width, layout.form.clientWidth - 2 * border);
    EXPECT_EQ(layout.gauge1.bounds.height, layout.form.clientHeight - 2 * border);
    EXPECT_EQ(layout.timer1.interval, 1500u);
    EXPECT_TRUE(layout.timer1.enabled);
    EXPECT_FALSE(layout.gauge1.visible);
}

}  // namespace
