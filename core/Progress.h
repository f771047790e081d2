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
    // A moment for the window to run its pending messages; a window that runs them on a thread of
    // its own lets it pass. What the window shows may come later than the call that changed it:
    // a run changes it far more often than the eye can tell.
    virtual void Pump() = 0;
};
