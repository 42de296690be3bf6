// When the loop's tick goes within its slot of a fixed schedule: slot k runs from the schedule's
// tick k to its tick k+1. A tick waits into its slot by a hold, so that input coming in the
// slot's first part reaches the game at once instead of a whole slot later; with input waiting
// it goes as soon as its slot is open. Never twice in a slot, so the rate stays the schedule's
// and only the phase within the slot moves.
#pragma once

#include <cstdint>

#include "pacing/tick_schedule.h"

// The hold is the slot less a lead kept free at its end, so that a host that wakes late still
// sends the tick within its slot: the lead is MIN_TICK_LEAD_MICROSECONDS plus twice the lateness
// of the recent wake-ups, a maximum that fades by 1/TICK_LATENESS_FADE a tick. The hold is never
// less than TICK_HOLD_PERCENT of the slot, so a loaded machine's wide lead makes no key wait
// longer than a fixed hold would. A key that comes after its slot's tick waits for the next slot.
constexpr int TICK_HOLD_PERCENT = 60;
constexpr int MIN_TICK_LEAD_MICROSECONDS = 1000;
constexpr int TICK_LATENESS_FADE = 64;

class TickSlots {
  public:
    // As TickSchedule; the first tick may go at `now`.
    TickSlots(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now,
              int hold_percent = TICK_HOLD_PERCENT,
              int min_lead_microseconds = MIN_TICK_LEAD_MICROSECONDS);

    // Whether the loop's next tick may go now. Once open it stays open until taken, so the
    // input handed over when it opened reaches that tick.
    bool Open(std::int64_t now, bool input_waiting);
    // The loop sends the tick Open allowed.
    void TakeTick();
    // The clock reading at which Open turns true: the host waits until then or for input.
    std::int64_t WakeTime(bool input_waiting) const;

  private:
    std::int64_t Hold() const;

    std::int64_t period_;
    std::int64_t min_hold_;
    std::int64_t min_lead_;
    std::int64_t late_ = 0;  // how late the recent wake-ups came, fading
    TickSchedule schedule_;  // when each slot opens
    int open_ = 0;  // ticks allowed and not sent yet: more than one only when the loop was late
};
