#include "Timer.h"

#include "Events.h"

#include <map>

namespace {
// The running timers by their ids: a thread timer's callback gets the id only.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}
}  // namespace

TTimer::TTimer(const TTimerSettings& settings) : interval_(settings.interval) { SetEnabled(settings.enabled); }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (enabled) {
        id_ = SetTimer(nullptr, 0, interval_, &TTimer::Tick);
        if (id_) RunningTimers()[id_] = this;
    } else {
        KillTimer(nullptr, id_);
        RunningTimers().erase(id_);
        id_ = 0;
    }
}

void CALLBACK TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    const auto timer = RunningTimers().find(id);
    if (timer != RunningTimers().end()) RaiseEvent(timer->second->OnTimer);
}
