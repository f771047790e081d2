#include "UpdaterLayout.h"

#include <windows.h>

namespace {
constexpr const char* FontName = "MS Sans Serif";
constexpr int FontHeight = 11;  // 8 point at 96 dots per inch
}  // namespace

// The caption is Cyrillic whatever the system's code page, so it is kept as UTF-16 and its
// font asks the mapper for a face that has Cyrillic glyphs.
const TUpdaterLayout UpdaterLayout = {
    .form =
        {
            .className = "TfmUpdater",
            .clientWidth = 136,
            .clientHeight = 126,
            .borderless = true,
            .screenCenter = true,
            .color = clBtnFace,
        },
    .regionCorner = 150,
    .panel1 =
        {
            .caption = L"\u041E\u0431\u043D\u043E\u0432\u043B\u0435\u043D\u0438\u0435...",
            .color = PanelColor,
            .font = {.name = FontName, .height = FontHeight, .bold = true, .charset = RUSSIAN_CHARSET},
            .captionColor = CaptionColor,
        },
    .gauge1 =
        {
            .bounds = {.left = 20, .top = 20, .width = 96, .height = 86},
            .foreColor = GaugeForeColor,
            .backColor = clWhite,
            .showText = true,
            .minValue = 0,
            .maxValue = 100,
            .progress = 0,
            .font = {.name = FontName, .height = FontHeight, .bold = true, .charset = DEFAULT_CHARSET},
            .visible = false,
        },
    .timer1 = {.interval = 1500, .enabled = true},
};
