#include "system/RetryPacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The test's clock, and the pauses asked of its sleep.
std::uint32_t now = 0;
std::uint32_t oversleep = 1;  // how many times the pause asked the clock moves on in a sleep
std::vector<std::uint32_t> pauses;

void FakeSleep(std::uint32_t ms) {
    pauses.push_back(ms);
    now += ms * oversleep;
}

TEST(RetryPacing, OnlySharingAndLockViolationsAndAccessDeniedOnAPlainWritableFileAreBrief) {
    struct Case {
        unsigned long error;
        bool plainWritableFile;
        bool brief;
        bool fileAsked;
    };
    const Case cases[] = {
        {32, false, true, false},   // sharing violation
        {33, false, true, false},   // lock violation
        {5, true, true, true},      // access denied on a file held by a scanner
        {5, false, false, true},    // access denied on a read-only file or a folder: for good
        {2, true, false, false},    // file not found
        {183, true, false, false},  // already exists
        {112, true, false, false},  // disk full
        {0, true, false, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        const bool brief = RetryPacing::IsBriefRefusal(c.error, [&] {
            asked = true;
            return c.plainWritableFile;
        });
        EXPECT_EQ(brief, c.brief) << c.error;
        EXPECT_EQ(asked, c.fileAsked) << c.error;
    }
}

// Each call of a run fails a number of times before it succeeds (Forever: never), and is tried
// again for as long as the pacing says so.
constexpr int Forever = 1000;

TEST(RetryPacing, PausesGrowPerCallAndStopForTheWholeRunAtItsBudget) {
    struct Case {
        const char* what;
        std::vector<int> failures;  // of each call
        std::uint32_t clockStart;
        std::uint32_t oversleep;
        std::vector<int> tries;  // of each call
        std::uint32_t paused;    // asked of the sleep, over the run
    };
    const std::vector<int> sevenEach(8, 7);
    std::vector<int> capped = sevenEach;
    capped.push_back(1);  // the budget is spent: the ninth call fails at once
    const Case cases[] = {
        {"no lock: no pause", {0, 0, 0}, 0, 1, {1, 1, 1}, 0},
        {"a brief lock: one pause of 20 ms", {1}, 0, 1, {2}, 20},
        {"a 300 ms lock: four pauses", {4}, 0, 1, {5}, 20 + 40 + 80 + 160},
        {"a lock that outlasts the call's pauses: six, 1260 ms", {Forever, 0}, 0, 1, {7, 1}, 1260},
        // 7 x 1260 = 8820 ms; the eighth call's last pause is what is left of the 10 s.
        {"a folder that refuses everything", std::vector<int>(9, Forever), 0, 1, capped, 10000},
        // The clock shows twice each pause: the budget is spent in the fourth call, whose last
        // pause is asked whole (640 ms, 1280 by the clock), across the clock's wrap-around.
        {"a busy system oversleeps: the clock counts",
         std::vector<int>(5, Forever),
         0xFFFFF000u,
         2,
         {7, 7, 7, 7, 1},
         3 * 1260 + 1260},
    };
    for (const Case& c : cases) {
        now = c.clockStart;
        oversleep = c.oversleep;
        pauses.clear();
        RetryPacing pacing([] { return now; }, &FakeSleep);
        std::vector<int> tries;
        for (const int failing : c.failures) {
            int tried = 1;
            while (tried <= failing && pacing.PauseBeforeRetry(tried)) ++tried;
            tries.push_back(tried);
        }
        std::uint32_t paused = 0;
        for (const std::uint32_t pause : pauses) paused += pause;
        EXPECT_EQ(tries, c.tries) << c.what;
        EXPECT_EQ(paused, c.paused) << c.what;
    }
    EXPECT_EQ((std::vector<std::uint32_t>{20, 40, 80, 160, 320, 640}),
              std::vector<std::uint32_t>(pauses.begin(), pauses.begin() + 6));
}

}  // namespace
