#include "RetryPacing.h"

#include <algorithm>

bool RetryPacing::PauseBeforeRetry(int failures) {
    if (failures > MaxPauses || waitedMs_ >= RunBudgetMs) return false;
    const std::uint32_t pause = std::min(FirstPauseMs << (failures - 1), RunBudgetMs - waitedMs_);
    const std::uint32_t start = clock_();
    sleep_(pause);
    // The clock, not the pause asked for: a busy system oversleeps.
    waitedMs_ += std::max(clock_() - start, pause);
    return true;
}
