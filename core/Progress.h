#pragma once

#include <string>

// What an update run shows while it works; the window serves it with its gauge and title.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetGaugeMaximum(int maximum) = 0;
    virtual void ShowGauge() = 0;
    virtual void StepGauge() = 0;  // one step, never past the maximum
    virtual void SetTitle(const std::string& title) = 0;
    // A moment for the window to run its pending messages. It may let a pump pass, and show a
    // title only at a later one: a run pumps far more often than the eye can tell a change.
    virtual void Pump() = 0;
};
