#include "BriefLock.h"

#include "base/Handles.h"

#include <utility>

BriefLock::BriefLock(std::string path, DWORD share, DWORD holdMs, std::function<bool()> when,
                     std::function<bool()> tooLate)
    : thread_([=, this, path = std::move(path), when = std::move(when), tooLate = std::move(tooLate)] {
          Watch(path, share, holdMs, when, tooLate);
      }) {}

BriefLock::~BriefLock() { Held(); }

bool BriefLock::Held() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return held_;
}

// The moment may last a millisecond, between a rename and the next step: the watch spins, and
// without a moment to wait for it spins on the opening itself.
void BriefLock::Watch(const std::string& path, DWORD share, DWORD holdMs, const std::function<bool()>& when,
                      const std::function<bool()>& tooLate) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (!stop_) {
        if (when && !when()) {
            SwitchToThread();  // spinning, but not at the cost of the program it waits for
            continue;
        }
        KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) continue;
        held_ = !tooLate || !tooLate();
        Sleep(holdMs);
        return;
    }
}
