#pragma once

#include <cstdint>

// Settings a window and its components are built from. Sizes are those of a 96 dots-per-inch
// screen; the components scale them to the screen's.

// A colour as stored: red in the lowest byte, green in the middle, blue in the highest; with the
// top bit set, the low byte names a system colour instead.
using TColor = std::uint32_t;
constexpr TColor SystemColor = 0x80000000u;
constexpr TColor clBtnFace = SystemColor | 15u;  // COLOR_BTNFACE
constexpr TColor clWhite = 0x00FFFFFFu;

constexpr int RedOf(TColor color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(TColor color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int BlueOf(TColor color) { return static_cast<int>((color >> 16) & 0xFF); }

struct TFontSettings {
    const char* name;
    int height;  // character height in pixels
    bool bold;
    TColor color;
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
    TFontSettings font;
};

struct TPanelSettings {
    bool fillsParent;
    bool bevel;
    int borderWidth;
    const wchar_t* caption;
    TColor color;
    TFontSettings font;
};

enum class TGaugeKind { Pie };

struct TGaugeSettings {
    TBounds bounds;
    TGaugeKind kind;
    bool border;
    TColor foreColor, backColor;
    bool showText;
    int minValue, maxValue, progress;
    TFontSettings font;
    bool visible;
};

struct TTimerSettings {
    unsigned interval;  // milliseconds
    bool enabled;
};
