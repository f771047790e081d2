#pragma once

#include "Layout.h"
#include "WinControl.h"

#include <functional>

// A timer on a message-only window of its own, like the class library's: it runs from its
// creation when enabled, and its tick comes only when no other message waits.
class TTimer : public TWinControl {
public:
    explicit TTimer(const TTimerSettings& settings);

    std::function<void()> OnTimer;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    unsigned interval_;
    bool enabled_ = false;
};
