#pragma once

#include "Settings.h"
#include "CustomControl.h"

#include <string>

// A flat panel that fills its parent and shows a centred Unicode caption in its own font.
class TPanel : public TCustomControl {
public:
    TPanel(TWinControl& parent, const TPanelSettings& settings);
    TColor Color() const { return color_; }

protected:
    void Paint(HDC target) override;

private:
    std::wstring caption_;
    TColor color_;
    TColor captionColor_;
    GdiObject<HFONT> font_;
};
