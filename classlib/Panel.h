#pragma once

#include "Layout.h"
#include "WinControl.h"

#include <string>

// A flat panel that fills its parent and shows a centred Unicode caption in its own font.
class TPanel : public TWinControl {
public:
    TPanel(const TWinControl& parent, const TPanelSettings& settings);
    TColor Color() const { return color_; }
    int BorderWidth() const { return borderWidth_; }  // in screen pixels

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void Paint(HDC target);

    std::wstring caption_;
    TColor color_;
    TColor fontColor_;
    int borderWidth_;
    GdiObject<HFONT> font_;
};
