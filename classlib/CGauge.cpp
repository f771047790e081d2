#include "CGauge.h"

#include "GaugeMath.h"
#include "Graphics.h"
#include "PaintBuffer.h"

#include <algorithm>
#include <string>

TCGauge::TCGauge(TPanel& parent, const TGaugeSettings& settings)
    : color_(parent.Color()),
      foreColor_(settings.foreColor),
      backColor_(settings.backColor),
      showText_(settings.showText),
      minValue_(settings.minValue),
      maxValue_(settings.maxValue),
      progress_(settings.progress),
      visible_(settings.visible),
      font_(CreateFontFrom(settings.font)) {
    const TBounds& b = settings.bounds;
    CreateHandle("TCGauge", WS_CHILD | (visible_ ? WS_VISIBLE : 0), 0, ScaleToScreen(b.left), ScaleToScreen(b.top),
                 ScaleToScreen(b.width), ScaleToScreen(b.height), parent.Handle());
}

int TCGauge::PercentDone() const { return GaugePercent(minValue_, maxValue_, progress_, part_); }

void TCGauge::SetMaxValue(int maxValue) {
    const int before = PercentDone();
    maxValue_ = std::max(maxValue, minValue_);
    progress_ = std::min(progress_, maxValue_);
    part_ = 0;
    Changed(before);
}

void TCGauge::SetProgress(int progress) {
    const int before = PercentDone();
    progress_ = std::clamp(progress, minValue_, maxValue_);
    part_ = 0;
    Changed(before);
}

void TCGauge::SetStepPart(int part) {
    const int before = PercentDone();
    part_ = std::clamp(part, part_, StepParts - 1);
    Changed(before);
}

void TCGauge::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // SW_SHOWNA shows the gauge without activating it.
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void TCGauge::Changed(int percentBefore) {
    // A hidden gauge needs no repaint request: it is painted from its current values once it is
    // shown.
    if (visible_ && PercentDone() != percentBefore) InvalidateRect(Handle(), nullptr, FALSE);
}

void TCGauge::Paint(HDC target) {
    RECT client;
    GetClientRect(Handle(), &client);
    const int width = client.right;
    const int height = client.bottom;
    PaintBuffer buffer(target, client);
    const HDC dc = buffer.dc();

    GdiObject<HBRUSH> corners(CreateSolidBrush(ColorToRGB(color_)));
    FillRect(dc, &client, corners.get());

    GdiObject<HPEN> outline(CreatePen(PS_SOLID, 1, ColorToRGB(foreColor_)));
    GdiObject<HBRUSH> back(CreateSolidBrush(ColorToRGB(backColor_)));
    GdiObject<HBRUSH> fore(CreateSolidBrush(ColorToRGB(foreColor_)));
    // Declared after the pen and brushes, so it ends before them: a GDI object must not be deleted
    // while a device context has it selected.
    SelectGuard pen(dc, outline.get());
    {
        SelectGuard brush(dc, back.get());
        Ellipse(dc, 0, 0, width, height);
    }
    const int percent = PercentDone();
    if (percent > 0) {
        SelectGuard brush(dc, fore.get());
        // Nothing and everything are handled apart from Pie, whose two radials would coincide in
        // both cases.
        if (percent >= 100) {
            Ellipse(dc, 0, 0, width, height);
        } else {
            // Pie runs counter-clockwise from its first radial to its second.
            const PiePoint end = PieSectorEnd(width, height, percent);
            // The sector's end goes first and twelve o'clock second: at 25 percent Pie runs from
            // three o'clock back up to the top, which fills the first quarter clockwise.
            Pie(dc, 0, 0, width, height, end.x, end.y, width / 2, 0);
        }
    }

    if (showText_) {
        // The text inverts what lies beneath it, so it reads on the sector and off it alike.
        const std::string text = std::to_string(percent) + "%";
        MemoryDC maskDC(CreateCompatibleDC(dc));
        // Made compatible with dc, not with maskDC: a new memory device context holds a monochrome
        // bitmap, and the mask would be monochrome too.
        GdiObject<HBITMAP> mask(CreateCompatibleBitmap(dc, width, height));
        SelectGuard maskBitmap(maskDC.get(), mask.get());
        FillRect(maskDC.get(), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectGuard font(maskDC.get(), font_.get());
        SetBkMode(maskDC.get(), TRANSPARENT);
        SetTextColor(maskDC.get(), RGB(255, 255, 255));
        RECT area = client;
        DrawTextA(maskDC.get(), text.c_str(), static_cast<int>(text.size()), &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // SRCINVERT is an exclusive or: the mask's black leaves a pixel alone and its white flips
        // it, so blue (0, 0, 255) turns yellow (255, 255, 0).
        BitBlt(dc, 0, 0, width, height, maskDC.get(), 0, 0, SRCINVERT);
    }
}
