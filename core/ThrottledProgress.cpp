/*
 * Keeps only the newest title, which goes out just before a pump.
 */
#include "ThrottledProgress.h"

// The first pump goes on at once.
ThrottledProgress::ThrottledProgress(IProgress& window, Clock clock)
    : window_(window), clock_(clock), lastPump_(clock() - IntervalMs) {}

void ThrottledProgress::SetTitle(const std::string& title) {
    title_ = title;
    titlePending_ = true;
}

void ThrottledProgress::Pump() {
    const std::uint32_t now = clock_();
    // Unsigned subtraction survives a wrap of the clock: from 4294967290 to 34 is 40, so the pump
    // goes on.
    if (now - lastPump_ < IntervalMs) return;
    lastPump_ = now;
    Flush();
}

void ThrottledProgress::Flush() {
    if (titlePending_) window_.SetTitle(title_);
    titlePending_ = false;
    window_.Pump();
}
