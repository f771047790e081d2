#pragma once

#include "Settings.h"

#include <windows.h>

#include <functional>

// A timer of the thread, running from its creation when enabled; its tick is a WM_TIMER, which
// comes only when no other message waits. It needs no window, so it can start before the
// window system is touched.
class TTimer {
public:
    explicit TTimer(const TTimerSettings& settings);
    ~TTimer() { SetEnabled(false); }
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    std::function<void()> OnTimer;

    bool Enabled() const { return id_ != 0; }
    void SetEnabled(bool enabled);

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

    unsigned interval_;
    UINT_PTR id_ = 0;
};
