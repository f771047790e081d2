/*
 * Makes a child window as large as its parent's client area and paints it through an off-screen
 * buffer.
 */
#include "Panel.h"

#include "Graphics.h"
#include "PaintBuffer.h"

TPanel::TPanel(TWinControl& parent, const TPanelSettings& settings)
    : caption_(settings.caption),
      color_(settings.color),
      captionColor_(settings.captionColor),
      font_(CreateFontFrom(settings.font)) {
    // Makes the parent's window if it is not there yet: the client size below is read from it.
    const HWND parentWindow = parent.HandleNeeded();
    CreateHandle("TPanel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, parent.ClientWidth(),
                 parent.ClientHeight(), parentWindow);
}

void TPanel::Paint(HDC target) {
    RECT client;
    GetClientRect(Handle(), &client);
    // Declared first, so destroyed last: the font is deselected before the finished picture goes
    // on screen.
    PaintBuffer buffer(target, client);
    GdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(color_)));
    FillRect(buffer.dc(), &client, brush.get());

    SelectGuard font(buffer.dc(), font_.get());
    SetBkMode(buffer.dc(), TRANSPARENT);
    SetTextColor(buffer.dc(), ColorToRGB(captionColor_));
    DrawTextW(buffer.dc(), caption_.c_str(), static_cast<int>(caption_.size()), &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
