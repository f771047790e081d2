#pragma once

#include "Settings.h"
#include "Panel.h"
#include "CustomControl.h"

// A pie gauge: an ellipse whose sector fills clockwise from twelve o'clock, with the percentage
// in the middle. It repaints only when what it shows changes.
class TCGauge : public TCustomControl {
public:
    TCGauge(TPanel& parent, const TGaugeSettings& settings);

    int Progress() const { return progress_; }
    int PercentDone() const;

    void SetMaxValue(int maxValue);
    void SetProgress(int progress);  // kept between the minimum and the maximum; no part of a step
    void AddProgress(int amount) { SetProgress(progress_ + amount); }
    // How far the gauge stands towards its next step (a StepPart); it never goes back before that step.
    void SetStepPart(int part);
    void SetVisible(bool visible);

protected:
    void Paint(HDC target) override;

private:
    void Changed(int percentBefore);

    TColor color_;  // the parent's, in the corners outside the ellipse
    TColor foreColor_;
    TColor backColor_;
    bool showText_;
    int minValue_;
    int maxValue_;
    int progress_;
    int part_ = 0;
    bool visible_;
    GdiObject<HFONT> font_;
};
