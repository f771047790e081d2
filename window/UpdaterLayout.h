#pragma once

#include "classlib/Settings.h"

// The updater's window: a small borderless ellipse with a caption, then a pie gauge.
struct TUpdaterLayout {
    TFormSettings form;
    // The window's region: its client rectangle with corner ellipses this wide and high, in the
    // screen's pixels and never scaled. At 96 dots per inch they are larger than both sides, so
    // the window is the ellipse inscribed in it; on a denser screen the client area grows past
    // them and the window becomes a rounded rectangle.
    int regionCorner;
    TPanelSettings panel1;
    TGaugeSettings gauge1;
    TTimerSettings timer1;
};

extern const TUpdaterLayout UpdaterLayout;

constexpr TColor PanelColor = Rgb(225, 236, 242);
constexpr TColor CaptionColor = Rgb(3, 51, 80);
constexpr TColor GaugeForeColor = Rgb(170, 198, 217);
