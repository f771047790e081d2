/*
 * Redirects drawing to a bitmap and copies it to the target on destruction.
 */
#include "PaintBuffer.h"

PaintBuffer::PaintBuffer(HDC target, const RECT& area)
    : target_(target),
      area_(area),
      dc_(CreateCompatibleDC(target)),
      bitmap_(CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
      selected_(dc_.get(), bitmap_.get()) {
    // Callers draw in the target's coordinates: the area's corner falls on the bitmap's (0, 0).
    SetWindowOrgEx(dc_.get(), area.left, area.top, nullptr);
}

PaintBuffer::~PaintBuffer() {
    // The origin goes back, so that (0, 0) below means the bitmap's corner.
    SetWindowOrgEx(dc_.get(), 0, 0, nullptr);
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_.get(), 0, 0,
           SRCCOPY);
}
