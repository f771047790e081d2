#include "form/ProgressMailbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What the run leaves in the mailbox is what the window finds there at its next look: the latest
// of each, a step ending the part of the copy before it.
namespace {

using News = ProgressMailbox::News;
using Call = std::function<void(ProgressMailbox&)>;

const Call Maximum14 = [](ProgressMailbox& box) { box.SetGaugeMaximum(14); };
const Call Show = [](ProgressMailbox& box) { box.ShowGauge(); };
const Call Step = [](ProgressMailbox& box) { box.StepGauge(); };
const Call Pump = [](ProgressMailbox& box) { box.Pump(); };
Call Title(const std::string& title) {
    return [title](ProgressMailbox& box) { box.SetTitle(title); };
}
Call Copied(std::uint64_t copied, std::uint64_t size) {
    return [=](ProgressMailbox& box) { box.Pace().Copied(copied, size); };
}

TEST(ProgressMailbox, TheWindowFindsTheLatestOfEachAndAStepEndsTheCopysPart) {
    struct Case {
        const char* what;
        std::vector<Call> calls;
        News expected;
    };
    const Case cases[] = {
        {"nothing yet", {}, News{}},
        {"the start of a run",
         {Maximum14, Show, Pump, Step},
         {.maximum = 14, .maximumSet = true, .gaugeVisible = true, .steps = 1}},
        {"the last title and the last part of a copy",
         {Title("a"), Step, Copied(10, 100), Title("b"), Copied(60, 100), Pump},
         {.steps = 1, .copied = 60, .size = 100, .title = "b", .titleSet = true}},
        {"a step after a copy", {Copied(60, 100), Step, Step}, {.steps = 2}},
        {"an empty title is a title", {Title("")}, {.titleSet = true}},
    };
    for (const Case& c : cases) {
        ProgressMailbox box;
        for (const Call& call : c.calls) call(box);
        EXPECT_EQ(box.Latest(), c.expected) << c.what;
        EXPECT_EQ(box.Latest(), c.expected) << c.what << ": looking changes nothing";
    }
}

}  // namespace
