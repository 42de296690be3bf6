/*
 * Turns clock readings into counts of due ticks, with each due time computed afresh from an origin
 * so that rounding never accumulates.
 */
#include "pacing/tick_schedule.h"

TickSchedule::TickSchedule(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now)
    : ticks_per_second_(ticks_per_second < MIN_TICKS_PER_SECOND   ? MIN_TICKS_PER_SECOND
                        : ticks_per_second > MAX_TICKS_PER_SECOND ? MAX_TICKS_PER_SECOND
                                                                  : ticks_per_second),
      counts_per_second_(counts_per_second < 1000 ? 1000 : counts_per_second),
      origin_(now) {}

std::int64_t TickSchedule::DueTime(std::int64_t tick) const {
    // Multiplying before dividing keeps the fraction: at 60 ticks and 1000 counts a second, ticks
    // 1, 2 and 3 fall at 16, 33 and 50.
    return origin_ + tick * counts_per_second_ / ticks_per_second_;
}

std::int64_t TickSchedule::NextDue() const {
    return DueTime(next_tick_);
}

int TickSchedule::TakeDue(std::int64_t now) {
    if (now < NextDue()) return 0;
    if (now - NextDue() > counts_per_second_ * STALL_MILLISECONDS / 1000) {
        origin_ = now;
        // Tick 0 of the new origin is the one returned here.
        next_tick_ = 1;
        return 1;
    }
    int due = 0;
    while (DueTime(next_tick_) <= now) {
        ++next_tick_;
        ++due;
        // At 60 a second, tick 60 is tick 0 of the next second, so no due time shifts.
        if (next_tick_ == ticks_per_second_) {
            origin_ += counts_per_second_;
            next_tick_ = 0;
        }
    }
    return due;
}
