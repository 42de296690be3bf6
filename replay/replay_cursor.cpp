/*
 * Walks a replay by one index that both calls advance; testing Finished first keeps it within the
 * events.
 */
#include "replay/replay_cursor.h"

bool ReplayCursor::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    if (Finished() || replay_.events[next_].tick > loop_ticks) return false;
    *event = replay_.events[next_++].event;
    return true;
}

bool ReplayCursor::TakeNext(InputEvent* event) {
    if (Finished()) return false;
    *event = replay_.events[next_++].event;
    return true;
}
