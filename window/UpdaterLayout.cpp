#include "UpdaterLayout.h"

#include <windows.h>

namespace {
constexpr const char* FontName = "MS Sans Serif";
constexpr int FontHeight = 11;  // 8 point at 96 dots per inch
}  // namespace

// The caption is Cyrillic whatever the system's code page, so it is kept as UTF-16 and its
// font asks the mapper for a face that has Cyrillic glyphs.
const TUpdaterLayout UpdaterLayout = {
    /* form */ {"TfmUpdater", 136, 126, true, true, clBtnFace, {FontName, FontHeight, false, 0, DEFAULT_CHARSET}},
    /* Panel1 */
    {true,
     false,
     20,
     L"\u041E\u0431\u043D\u043E\u0432\u043B\u0435\u043D\u0438\u0435...",
     PanelColor,
     {FontName, FontHeight, true, CaptionColor, RUSSIAN_CHARSET}},
    /* CGauge1 */
    {{20, 20, 96, 86},
     TGaugeKind::Pie,
     false,
     GaugeForeColor,
     clWhite,
     true,
     0,
     100,
     0,
     {FontName, FontHeight, true, 0, DEFAULT_CHARSET},
     false},
    /* Timer1 */ {1500, true},
};
