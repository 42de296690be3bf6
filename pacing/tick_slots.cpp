/*
 * Opens a schedule's slots after an adaptive hold, or at once when input waits, and keeps the
 * taken ticks until TakeTick spends them.
 */
#include "pacing/tick_slots.h"

#include <algorithm>

// Starts the schedule one hold early, so that Open passes at now; Hold() reads members that must
// be initialized before schedule_.
TickSlots::TickSlots(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now,
                     int hold_percent, int min_lead_microseconds)
    : period_(TickSchedule(ticks_per_second, counts_per_second, now).Period()),
      min_hold_(period_ * hold_percent / 100),
      min_lead_(std::max<std::int64_t>(counts_per_second, 1000) * min_lead_microseconds / 1000000),
      schedule_(ticks_per_second, counts_per_second, now - Hold()) {}

std::int64_t TickSlots::Hold() const {
    // With period 16666, minimum 9999 and lead 1000, lateness 0 holds 15666; lateness 3000 would
    // give 9666, so 9999 wins.
    return std::max(min_hold_, period_ - min_lead_ - 2 * late_);
}

bool TickSlots::Open(std::int64_t now, bool input_waiting) {
    if (open_ > 0) return true;
    // Read before TakeDue moves the schedule on.
    const std::int64_t held_until = schedule_.NextDue() + Hold();
    open_ = schedule_.TakeDue(input_waiting ? now : now - Hold());
    if (open_ == 0) return false;
    // Lateness of a slot or more is the loop held (a stall, a long tick), not its wake-up.
    const std::int64_t late = now - held_until;
    // After an early opening for input, late is negative and late_ only fades.
    if (late < period_)
        late_ = std::max(late, late_ * (TICK_LATENESS_FADE - 1) / TICK_LATENESS_FADE);
    return true;
}

void TickSlots::TakeTick() {
    if (open_ > 0) --open_;
}

std::int64_t TickSlots::WakeTime(bool input_waiting) const {
    return schedule_.NextDue() + (input_waiting ? 0 : Hold());
}
