#pragma once

#include "Progress.h"

#include <cstdint>
#include <string>

// The progress of a run, passed on to the window's at a pace the window system can bear. A run
// pumps several times for each file, and under some systems every look at an empty message
// queue and every new title costs a call to the window system: pumps and titles go on at most
// once every IntervalMs, 25 times a second, about as often as the eye can tell a change, which
// keeps the window lively and the window system's share of a run near one per cent. The gauge's
// steps go on at once: they cost nothing until the next pump paints them.
class ThrottledProgress : public IProgress {
public:
    static constexpr std::uint32_t IntervalMs = 40;
    // Milliseconds from any fixed point; the count may wrap around.
    using Clock = std::uint32_t (*)();

    ThrottledProgress(IProgress& window, Clock clock);

    void SetGaugeMaximum(int maximum) override { window_.SetGaugeMaximum(maximum); }
    void ShowGauge() override { window_.ShowGauge(); }
    void StepGauge() override { window_.StepGauge(); }
    void SetTitle(const std::string& title) override;  // kept until the next pump that goes on
    void Pump() override;
    // Passes on the title still pending, and a pump: what the run's end must show.
    void Flush();

private:
    IProgress& window_;
    Clock clock_;
    std::uint32_t lastPump_;
    std::string title_;
    bool titlePending_ = false;
};
