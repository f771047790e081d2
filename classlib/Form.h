#pragma once

#include "Layout.h"
#include "WinControl.h"

#include <functional>

// A top-level window with create and show events. Closing the main form asks the application
// to end; the window itself lives until the application lets it go.
class TForm : public TWinControl {
public:
    explicit TForm(const TFormSettings& settings);

    std::function<void()> OnCreate;
    std::function<void()> OnShow;

    void DoCreate();       // raised by the application once the form is fully built
    void Show();           // raises OnShow first, then makes the window visible
    void ShowMinimized();  // iconic, without OnShow: that waits until the user restores it
    void Close();

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RaiseShow();

    TColor color_;
    bool showRaised_ = false;
};
