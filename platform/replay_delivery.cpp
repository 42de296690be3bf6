/*
 * Both deliveries move the same index, so an event queued while waiting is not queued again by the
 * clock.
 */
#include "platform/replay_delivery.h"

#include "platform/backend.h"

void ReplayCursor::DeliverDue(std::int64_t loop_ticks) {
    while (!Finished() && replay_.events[next_].tick <= loop_ticks)
        QueueInput(replay_.events[next_++].event);
}

bool ReplayCursor::DeliverNext() {
    if (Finished()) return false;
    QueueInput(replay_.events[next_++].event);
    return true;
}
