/*
 * Turns settings into what GDI takes: sizes scaled to the screen, colours as COLORREF values and
 * fonts as owned handles.
 */
#include "Graphics.h"

#include <cstring>

int ScreenDpi() {
    static const int dpi = [] {
        WindowDC screen(nullptr);
        // Without a screen DC, or with a value that is not positive, sizes stay unscaled.
        const int value = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
        return value > 0 ? value : 96;
    }();
    return dpi;
}

int ScaleToScreen(int size) { return MulDiv(size, ScreenDpi(), 96); }

COLORREF ColorToRGB(TColor color) {
    if (color & SystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color);
}

GdiObject<HFONT> CreateFontFrom(const TFontSettings& font) {
    LOGFONTA description{};
    // A negative height asks for character height; a positive one would include the internal
    // leading.
    description.lfHeight = -ScaleToScreen(font.height);
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = font.charset;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // The zeroed structure keeps its last byte as the terminator when a long name is cut.
    std::strncpy(description.lfFaceName, font.name, LF_FACESIZE - 1);
    return GdiObject<HFONT>(CreateFontIndirectA(&description));
}
