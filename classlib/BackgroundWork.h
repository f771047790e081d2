#pragma once

#include <cstdint>
#include <functional>

// Work that may block (files on a slow share, pauses before a retry) runs on a thread of its own,
// while the calling thread, the window's, goes on running its messages: the window paints and
// answers all along. onWake runs on the calling thread about every WakeMs, to show how the work
// goes, and once more after it has ended. What the work throws is thrown again here, after it
// has ended. The work must touch no window.
inline constexpr std::uint32_t WakeMs = 40;
void RunInBackground(const std::function<void()>& work, const std::function<void()>& onWake);
