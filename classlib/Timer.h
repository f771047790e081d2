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
    friend class TickHold;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void Start(unsigned ms);
    void StartSoon();  // to tick once at once, then at its interval again
    void Stop();

    unsigned interval_;
    UINT_PTR id_ = 0;
    bool due_ = false;   // ticked while held
    bool soon_ = false;  // started anew to tick at once, after a hold
};

// While one is alive, the timers' ticks wait: a handler that lets messages run (a pump, a message
// box) never has a timer's handler run inside it. A tick that came due meanwhile comes as soon as
// the last hold ends, taken like any other by whichever loop then runs; the form holds them while
// it raises its create and show events.
class TickHold {
public:
    TickHold();
    ~TickHold();
    TickHold(const TickHold&) = delete;
    TickHold& operator=(const TickHold&) = delete;
};
