// When the loop's tick goes within its slot of a TickSchedule: slot k runs from tick k's due
// time to tick k+1's. A tick waits into its slot by a hold, so that input coming in the slot's
// first part reaches the game at once instead of a whole slot later; with input waiting it
// goes as soon as its slot is open. Never twice in a slot, so the rate stays the schedule's
// and only the phase within the slot moves.
#pragma once

#include <cstdint>

#include "pacing/tick_schedule.h"

// How far into its slot a tick waits for input, in percent of the slot. The larger, the more
// keys are taken at once, but the more a key moves its tick against the others (the interval
// before it shrinks by up to the hold, the one after grows as much).
constexpr int TICK_HOLD_PERCENT = 60;

class TickSlots {
  public:
    // As TickSchedule; the first tick may go at `now`.
    TickSlots(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now,
              int hold_percent = TICK_HOLD_PERCENT);

    // Whether the loop's next tick may go now. Once open it stays open until taken, so the
    // input handed over when it opened reaches that tick.
    bool Open(std::int64_t now, bool input_waiting);
    // The loop sends the tick Open allowed.
    void TakeTick();
    // The clock reading at which Open turns true: the host waits until then or for input.
    std::int64_t WakeTime(bool input_waiting) const;

  private:
    TickSchedule schedule_;
    std::int64_t hold_;
    int open_ = 0;  // ticks allowed and not sent yet: more than one only when the loop was late
};
