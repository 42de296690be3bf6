#include "pacing/tick_slots.h"

namespace {

std::int64_t Hold(const TickSchedule& schedule, int hold_percent) {
    return schedule.Period() * hold_percent / 100;
}

}  // namespace

// Ticks are due a hold later than their slots open: the schedule runs a hold behind, and
// input asks it for what is due a hold ahead of the clock.
TickSlots::TickSlots(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now,
                     int hold_percent)
    : schedule_(ticks_per_second, counts_per_second, now), hold_(Hold(schedule_, hold_percent)) {}

bool TickSlots::Open(std::int64_t now, bool input_waiting) {
    if (open_ == 0) open_ = schedule_.TakeDue(input_waiting ? now + hold_ : now);
    return open_ > 0;
}

void TickSlots::TakeTick() {
    if (open_ > 0) --open_;
}

std::int64_t TickSlots::WakeTime(bool input_waiting) const {
    return input_waiting ? schedule_.NextDue() - hold_ : schedule_.NextDue();
}
