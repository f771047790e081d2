#pragma once

#include "WindowHandles.h"
#include "Settings.h"

#include <windows.h>

// The screen's dots per inch, read once; 96 is the one the settings' sizes are given for.
int ScreenDpi();
int ScaleToScreen(int size);

COLORREF ColorToRGB(TColor color);
GdiObject<HFONT> CreateFontFrom(const TFontSettings& font);
