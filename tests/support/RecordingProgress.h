#pragma once

#include "core/Progress.h"

#include <algorithm>
#include <string>
#include <vector>

// The progress a run shows, kept for the test to look at.
class RecordingProgress : public IProgress {
public:
    int maximum = 100;
    int value = 0;
    bool shown = false;
    std::vector<int> steps;  // the gauge's value after each step
    std::vector<std::string> titles;
    int pumps = 0;

    void SetGaugeMaximum(int newMaximum) override { maximum = newMaximum; }
    void ShowGauge() override { shown = true; }
    void StepGauge() override {
        value = std::min(value + 1, maximum);
        steps.push_back(value);
    }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void Pump() override { ++pumps; }
};
