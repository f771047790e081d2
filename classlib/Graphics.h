#pragma once

#include "WindowHandles.h"
#include "Layout.h"

#include <windows.h>

// The screen's dots per inch, read once; 96 is the size the layouts are given in.
int ScreenDpi();
int ScaleToScreen(int size);

COLORREF ColorToRGB(TColor color);
GdiObject<HFONT> CreateLayoutFont(const TFontSettings& font);
