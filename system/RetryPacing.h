#pragma once

#include <cstdint>

// When a file operation that another program refused for a moment is tried again. Scanners,
// indexers and backup tools open a file that was just written or renamed for tens to hundreds of
// milliseconds without sharing its deletion; meanwhile a rename, copy or deletion of it fails
// with a sharing violation, a lock violation or "access denied". Such a call is tried again after
// pauses that double from FirstPauseMs, MaxPauses of them (1260 ms in all). The pauses of a whole
// run stop at RunBudgetMs by the clock, so that a folder that refuses everything cannot stretch a
// run of thousands of files: from then on every call fails at once.
class RetryPacing {
public:
    static constexpr std::uint32_t FirstPauseMs = 20;
    static constexpr int MaxPauses = 6;
    static constexpr std::uint32_t RunBudgetMs = 10000;

    // Milliseconds from any fixed point; the count may wrap around.
    using Clock = std::uint32_t (*)();
    using Sleep = void (*)(std::uint32_t ms);

    RetryPacing(Clock clock, Sleep sleep) : clock_(clock), sleep_(sleep) {}

    // Whether a call that failed with error may succeed a moment later. "Access denied" counts
    // only on a plain writable file (neither read-only nor a folder, which refuse it for good):
    // isPlainWritableFile is asked then, and only then.
    template <typename Predicate>
    static bool IsBriefRefusal(unsigned long error, Predicate isPlainWritableFile) {
        return error == SharingViolation || error == LockViolation || (error == AccessDenied && isPlainWritableFile());
    }

    // After the failures-th failure of one call (1 for the first): pauses, and tells whether the
    // call is to be tried again.
    bool PauseBeforeRetry(int failures);

private:
    static constexpr unsigned long AccessDenied = 5, SharingViolation = 32, LockViolation = 33;

    Clock clock_;
    Sleep sleep_;
    std::uint32_t waitedMs_ = 0;
};
