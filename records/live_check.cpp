/*
 * Finds the run's events and wall-clock times by binary search, so both lists must be in tick
 * order. It first matches each event's tick to a time, then compares the times with the ticks.
 */
#include "records/live_check.h"

#include <algorithm>

bool PlayedLive(const Replay& replay, const RunResult& run) {
    const RecordingNotes& notes = replay.notes;
    if (notes.speed <= 0) return false;
    auto event = std::lower_bound(
        replay.events.begin(), replay.events.end(), run.first_tick,
        [](const ReplayEvent& event, std::int64_t tick) { return event.tick < tick; });
    auto time =
        std::lower_bound(notes.live_times.begin(), notes.live_times.end(), run.first_tick,
                         [](const LiveTime& time, std::int64_t tick) { return time.tick < tick; });
    // The matching loop moves time on, and the second loop needs the run's first one.
    const auto times_begin = time;
    bool any = false;
    for (; event != replay.events.end() && event->tick <= run.last_tick; ++event) {
        any = true;
        while (time != notes.live_times.end() && time->tick < event->tick)
            ++time;
        if (time == notes.live_times.end() || time->tick != event->tick) return false;
    }
    // Past this an event had its time, so times_begin is not the end.
    if (!any) return false;
    const LiveTime& first = *times_begin;
    for (auto at = times_begin; at != notes.live_times.end() && at->tick <= run.last_tick; ++at) {
        // At speed 50, 100 ticks are 2000 ms: under 1750 ms since the first input is too early.
        const std::int64_t real = (std::int64_t{at->tick} - first.tick) * 1000 / notes.speed;
        const std::int64_t taken = std::int64_t{at->milliseconds} - first.milliseconds;
        if (taken < real - LIVE_EARLY_MILLISECONDS) return false;
        if (at == times_begin) continue;
        const LiveTime& before = *(at - 1);
        const std::int64_t real_gap = (std::int64_t{at->tick} - before.tick) * 1000 / notes.speed;
        const std::int64_t gap = std::int64_t{at->milliseconds} - before.milliseconds;
        // For neighbours 100 ticks apart at that speed, a gap over 3000 ms counts as a pause.
        if (gap < 0 || at->tick <= before.tick || gap > real_gap + LIVE_LATE_MILLISECONDS)
            return false;
    }
    return true;
}
