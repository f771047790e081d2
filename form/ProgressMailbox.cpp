#include "ProgressMailbox.h"

void ProgressMailbox::SetGaugeMaximum(int maximum) {
    const Locked locked(lock_);
    news_.maximum = maximum;
    news_.maximumSet = true;
}

void ProgressMailbox::ShowGauge() {
    const Locked locked(lock_);
    news_.gaugeVisible = true;
}

void ProgressMailbox::StepGauge() {
    const Locked locked(lock_);
    ++news_.steps;
    news_.copied = 0;
    news_.size = 0;
}

void ProgressMailbox::SetTitle(const std::string& title) {
    const Locked locked(lock_);
    news_.title = title;
    news_.titleSet = true;
}

void ProgressMailbox::CopyPace::Copied(std::uint64_t copied, std::uint64_t size) {
    const Locked locked(box_.lock_);
    box_.news_.copied = copied;
    box_.news_.size = size;
}

ProgressMailbox::News ProgressMailbox::Latest() const {
    const Locked locked(lock_);
    return news_;
}
