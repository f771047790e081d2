/*
 * Runs thread timers whose callback finds its object by id in a shared map. A tick during a hold
 * only marks the timer as due; when the last hold ends, due timers restart with the shortest
 * interval, and their next tick puts the normal one back. The map and the hold count have no lock,
 * so their use stays on one thread.
 */
#include "Timer.h"

#include "Events.h"

#include <map>
#include <vector>

namespace {
// The running timers by their ids: a thread timer's callback gets the id only.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
int holds = 0;
}  // namespace

TTimer::TTimer(const TTimerSettings& settings) : interval_(settings.interval) { SetEnabled(settings.enabled); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (enabled)
        Start(interval_);
    else
        Stop();
}

void TTimer::Start(unsigned ms) {
    id_ = SetTimer(nullptr, 0, ms, &TTimer::Tick);
    if (id_) RunningTimers()[id_] = this;
}

void TTimer::StartSoon() {
    Stop();
    Start(USER_TIMER_MINIMUM);
    soon_ = true;
}

void TTimer::Stop() {
    KillTimer(nullptr, id_);
    RunningTimers().erase(id_);
    id_ = 0;
    due_ = false;
    soon_ = false;
}

void CALLBACK TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    const auto running = RunningTimers().find(id);
    // A tick for a timer already stopped has no entry and is dropped.
    if (running == RunningTimers().end()) return;
    TTimer& timer = *running->second;
    if (holds > 0) {
        timer.due_ = true;
        return;
    }
    if (timer.soon_) {
        // Restarted before the handler runs, so that the handler can still disable the timer.
        timer.Stop();
        timer.Start(timer.interval_);
    }
    RaiseEvent(timer.OnTimer);
}

TickHold::TickHold() { ++holds; }

TickHold::~TickHold() {
    if (--holds > 0) return;
    // Collected first, since StartSoon erases from and adds to the map being walked.
    std::vector<TTimer*> due;
    for (const auto& [id, timer] : RunningTimers()) {
        if (timer->due_) due.push_back(timer);
    }
    for (TTimer* timer : due) timer->StartSoon();
}
