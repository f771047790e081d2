#pragma once

#include <cstdint>

// Settings a window and its components are built from. Sizes are those of a 96 dots-per-inch
// screen; the components scale them to the screen's.

// A colour as stored: red in the lowest byte, green in the middle, blue in the highest; with the
// top bit set, the low byte names a system colour instead.
using TColor = std::uint32_t;
constexpr TColor SystemColor = 0x80000000u;
// A colour from its red, green and blue parts, each 0 to 255.
constexpr TColor Rgb(TColor red, TColor green, TColor blue) { return red | (green << 8) | (blue << 16); }
constexpr TColor clBtnFace = SystemColor | 15u;  // COLOR_BTNFACE
constexpr TColor clWhite = 0x00FFFFFFu;

struct TFontSettings {
    const char* name;
    int height;  // character height in pixels
    bool bold;
    unsigned char charset;  // the font mapper's choice of a face with the needed glyphs
};

struct TBounds {
    int left, top, width, height;
};

struct TFormSettings {
    const char* className;
    int clientWidth, clientHeight;
    bool borderless;
    bool screenCenter;
    TColor color;
};

// A panel fills its parent.
struct TPanelSettings {
    const wchar_t* caption;
    TColor color;
    TFontSettings font;
    TColor captionColor;
};

struct TGaugeSettings {
    TBounds bounds;
    TColor foreColor, backColor;
    bool showText;
    int minValue, maxValue, progress;
    TFontSettings font;  // of the percentage, which inverts what lies beneath it
    bool visible;
};

struct TTimerSettings {
    unsigned interval;  // milliseconds
    bool enabled;
};
