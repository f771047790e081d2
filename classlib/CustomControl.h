#pragma once

#include "WinControl.h"

// A child window that paints itself whole, off screen first: the background is never erased
// on its own, so a repaint never flickers.
class TCustomControl : public TWinControl {
protected:
    virtual void Paint(HDC target) = 0;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
