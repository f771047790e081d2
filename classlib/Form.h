#pragma once

#include "Settings.h"
#include "WinControl.h"

#include <functional>

// A top-level window with create and show events. Closing the form that ends the application
// posts the quit message, which ends the message loop; any other form is hidden. The window
// itself lives until its owner lets it go. The timers' ticks wait while either event's handler
// runs (TickHold), so a timer started with the form never ticks before it has been shown.
class TForm : public TWinControl {
public:
    // The window itself is made when first needed, so that the components come first; the
    // settings are static data that outlive the form.
    explicit TForm(const TFormSettings& settings);
    HWND HandleNeeded() override;

    std::function<void()> OnCreate;
    std::function<void()> OnShow;

    void DoCreate();       // raised by the application once the form is fully built
    void Show();           // raises OnShow first, then makes the window visible
    void ShowMinimized();  // iconic, without OnShow: that waits until the user restores it
    void Close();
    void SetEndsApplicationOnClose(bool ends) { endsApplication_ = ends; }

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RaiseShow();

    const TFormSettings& settings_;
    bool showRaised_ = false;
    bool endsApplication_ = false;
};
