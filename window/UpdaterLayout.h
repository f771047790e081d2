#pragma once

#include "classlib/Settings.h"

// The updater's window: a small borderless ellipse with a caption, then a pie gauge.
struct TUpdaterLayout {
    TFormSettings form;
    TPanelSettings panel1;
    TGaugeSettings gauge1;
    TTimerSettings timer1;
};

extern const TUpdaterLayout UpdaterLayout;

constexpr TColor PanelColor = 15920353;      // red 225, green 236, blue 242
constexpr TColor CaptionColor = 5255939;     // red 3, green 51, blue 80
constexpr TColor GaugeForeColor = 14272170;  // red 170, green 198, blue 217
