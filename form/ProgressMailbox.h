#pragma once

#include "core/Progress.h"
#include "system/CopyPace.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The progress of a run that works on a thread of its own, left for the window's thread to show
// when it wakes. The run never waits on the window: each call only notes the latest state, and
// the window shows the latest it finds, however many calls came between two of its looks.
class ProgressMailbox : public IProgress {
public:
    // What the gauge and the title are to show.
    struct News {
        int maximum = 0;
        bool maximumSet = false;  // until then the gauge keeps its own
        bool gaugeVisible = false;
        int steps = 0;  // since the start; the gauge shows no more than its maximum
        // How far the copy of the current step has come, reset by every step.
        std::uint64_t copied = 0;
        std::uint64_t size = 0;
        std::string title{};
        bool titleSet = false;

        bool operator==(const News&) const = default;
    };

    // The run's side.
    void SetGaugeMaximum(int maximum) override;
    void ShowGauge() override;
    void StepGauge() override;
    void SetTitle(const std::string& title) override;
    void Pump() override {}  // the window runs its messages on its own thread
    // A copy's turn between its blocks: how far it has come.
    ICopyPace& Pace() { return pace_; }

    // The window's side.
    News Latest() const;

private:
    class CopyPace : public ICopyPace {
    public:
        explicit CopyPace(ProgressMailbox& box) : box_(box) {}
        void Copied(std::uint64_t copied, std::uint64_t size) override;

    private:
        ProgressMailbox& box_;
    };

    // Held for a copy of a few fields at a time, never across a call of the system.
    class Locked {
    public:
        explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
        ~Locked() { ReleaseSRWLockExclusive(&lock_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        SRWLOCK& lock_;
    };

    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    News news_;
    CopyPace pace_{*this};
};
