/*
 * Checks what a throttle lets through to a window and when. A recorder in the window's place turns
 * what reaches it into text in order of arrival, so a test compares one list for both content and
 * sequence. Time is a shared variable that the tests set by hand, and each test sets it before
 * building its throttle.
 */
#include "core/ThrottledProgress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What reaches the window, in order.
class WindowCalls : public IProgress {
public:
    std::vector<std::string> calls;
    void SetGaugeMaximum(int maximum) override { calls.push_back("maximum " + std::to_string(maximum)); }
    void ShowGauge() override { calls.emplace_back("show"); }
    void StepGauge() override { calls.emplace_back("step"); }
    void SetTitle(const std::string& title) override { calls.push_back("title " + title); }
    void Pump() override { calls.emplace_back("pump"); }
};

using Calls = std::vector<std::string>;

// The test's clock.
std::uint32_t now = 0;

// A throttle on the test's clock, made at the moment the clock shows.
struct Throttle {
    void PumpAt(std::uint32_t at) {
        now = at;
        progress.Pump();
    }
    WindowCalls window;
    // Members are initialised in declaration order, so the window has to stay above the throttle
    // that is built on it.
    ThrottledProgress progress{window, [] { return now; }};
};

// The clock's start is added to every moment: the tick count wraps around after 49.7 days.
TEST(ThrottledProgress, PassesPumpsOnAtMostOnceEvery40Ms) {
    struct Case {
        std::vector<std::uint32_t> pumpsAt;
        Calls expected;
    };
    // The 40 ms run from the last pump passed on, not from a held one or a fixed grid: in the
    // second row 79 passes, so 80 is only 1 ms later and is held.
    const Case cases[] = {
        {{0, 10, 39, 40}, {"pump", "pump"}},
        {{0, 39, 79, 80}, {"pump", "pump"}},
        {{0, 40, 80, 120}, {"pump", "pump", "pump", "pump"}},
        {{5, 5, 5}, {"pump"}},
        {{0, 1000, 1001}, {"pump", "pump"}},
    };
    // The second start is 16 ms before the wrap, so a pump at 39 reads 23 on the clock.
    for (const std::uint32_t start : {0u, 0xFFFFFFF0u}) {
        for (const Case& c : cases) {
            now = start;
            Throttle throttle;
            for (const std::uint32_t at : c.pumpsAt) throttle.PumpAt(start + at);
            EXPECT_EQ(throttle.window.calls, c.expected)
                << "from " << start << ", pumps at " << testing::PrintToString(c.pumpsAt);
        }
    }
}

// "b" is replaced by "c" before a pump passes and never reaches the window. Flush pumps even 10 ms
// after the last one, and the second Flush has no title left to send.
TEST(ThrottledProgress, ATitleWaitsForThePumpThatPassesAndTheLastOneForTheFlush) {
    now = 0;
    Throttle throttle;
    throttle.progress.SetTitle("a");
    throttle.PumpAt(0);
    throttle.progress.SetTitle("b");
    throttle.progress.SetTitle("c");
    throttle.PumpAt(10);
    EXPECT_EQ(throttle.window.calls, (Calls{"title a", "pump"})) << "held until 40 ms have passed";
    throttle.PumpAt(40);
    throttle.progress.SetTitle("d");
    throttle.PumpAt(50);
    throttle.progress.Flush();
    throttle.progress.Flush();
    EXPECT_EQ(throttle.window.calls, (Calls{"title a", "pump", "title c", "pump", "title d", "pump", "pump"}));
}

// The pump at 1 ms is held, yet the gauge calls before it have arrived.
TEST(ThrottledProgress, TheGaugeIsServedAtOnce) {
    now = 0;
    Throttle throttle;
    throttle.PumpAt(0);
    throttle.progress.SetGaugeMaximum(14);
    throttle.progress.ShowGauge();
    throttle.progress.StepGauge();
    throttle.PumpAt(1);
    EXPECT_EQ(throttle.window.calls, (Calls{"pump", "maximum 14", "show", "step"}));
}

}  // namespace
