// Hands a replay's events to the queue in the order the loop's clock allows them in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/replay_file.h"

class ReplayCursor {
  public:
    explicit ReplayCursor(const Replay& replay) : replay_(replay) {}
    // Queues every event not yet delivered whose TICK is at most loop_ticks, in file order.
    void DeliverDue(std::int64_t loop_ticks);
    // Queues the one next event whatever its TICK (no tick passes while the game waits);
    // false when none is left.
    bool DeliverNext();
    bool Finished() const { return next_ == replay_.events.size(); }

  private:
    const Replay& replay_;
    std::size_t next_ = 0;
};
