// The one pacing rule of every host: loop ticks at a fixed rate on a steady clock, whatever the
// display's refresh. The host reads its clock, asks how many ticks are due, and does the waiting.
#pragma once

#include <cstdint>

constexpr int DEFAULT_TICKS_PER_SECOND = 60;
constexpr int MIN_TICKS_PER_SECOND = 10;
constexpr int MAX_TICKS_PER_SECOND = 1000;

// A backlog older than this (in milliseconds) is a stall (a menu held open, the window
// dragged, the machine asleep): the schedule restarts from the clock's reading with one tick
// instead of releasing the stall as a burst that would run the game ahead of the player.
// Shorter lateness, such as the frames of a 30 Hz display, is caught up whole, so the long-run
// rate stays exact.
constexpr int STALL_MILLISECONDS = 125;

class TickSchedule {
  public:
    // Times are readings of the host's steady clock, counts_per_second to a second (at least
    // 1000); ticks_per_second is clamped to MIN..MAX. The first tick is due at `now`.
    TickSchedule(int ticks_per_second, std::int64_t counts_per_second, std::int64_t now);

    // The ticks due by `now` that were not taken yet; taking them moves the schedule on.
    int TakeDue(std::int64_t now);
    // The clock reading at which the next tick falls due: the host waits until then.
    std::int64_t NextDue() const;
    // The time between two ticks, in counts, to the count below.
    std::int64_t Period() const { return counts_per_second_ / ticks_per_second_; }

  private:
    std::int64_t DueTime(std::int64_t tick) const;

    int ticks_per_second_;
    std::int64_t counts_per_second_;
    // Tick k is due at origin_ + k seconds / ticks_per_second_, computed exactly; origin_
    // moves on a second at a time so k stays small.
    std::int64_t origin_;
    std::int64_t next_tick_ = 0;
};
