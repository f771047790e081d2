#pragma once

#include "WindowHandles.h"

#include <windows.h>

// An off-screen copy of a window's area: drawn into, then put on screen in one blit, so that
// a repaint never flickers.
class PaintBuffer {
public:
    PaintBuffer(HDC target, const RECT& area);
    ~PaintBuffer();
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    HDC dc() const { return dc_.get(); }

private:
    HDC target_;
    RECT area_;
    MemoryDC dc_;
    GdiObject<HBITMAP> bitmap_;
    SelectGuard selected_;  // the bitmap, in the memory DC until both go
};
