#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "VintrelLive/Clock.h"

namespace vintrel {

// Calls `tick` every `seconds` of the clock it follows: a page's texts that
// read the time ("today", the greeting) turn on the console's clock, which
// tests and pictures move by hand.
class PageClock {
public:
    PageClock(double seconds, std::function<void()> tick) : seconds_(seconds), tick_(std::move(tick)) {}
    ~PageClock() { stop(); }
    PageClock(const PageClock&) = delete;
    PageClock& operator=(const PageClock&) = delete;

    // Starts over on `clock`; none stops it.
    void follow(Clock* clock) {
        stop();
        clock_ = clock;
        schedule();
    }

private:
    void stop() {
        if (pending_) pending_->cancel();
        pending_.reset();
    }
    void schedule() {
        if (!clock_) return;
        // Cancelled before this object goes, so the call never outlives it.
        pending_ = clock_->schedule(seconds_, [this] {
            schedule();
            tick_();
        });
    }

    double seconds_;
    std::function<void()> tick_;
    Clock* clock_ = nullptr;
    std::shared_ptr<ScheduledCall> pending_;
};

}  // namespace vintrel
