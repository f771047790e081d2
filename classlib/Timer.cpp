#include "Timer.h"

#include "Application.h"

namespace {
constexpr UINT_PTR TimerId = 1;
}  // namespace

TTimer::TTimer(const TTimerSettings& settings) : interval_(settings.interval) {
    CreateHandle("TTimerWindow", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
    SetEnabled(settings.enabled);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled)
        SetTimer(Handle(), TimerId, interval_, nullptr);
    else
        KillTimer(Handle(), TimerId);
}

bool TTimer::HandleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    if (message != WM_TIMER || wParam != TimerId) return false;
    if (enabled_) Application->RaiseEvent(OnTimer);
    return true;
}
