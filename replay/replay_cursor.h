// A replay's events, handed out in file order as the loop's clock allows them in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "events/input_event.h"
#include "replay/replay_file.h"

class ReplayCursor {
  public:
    explicit ReplayCursor(const Replay& replay) : replay_(replay) {}
    // The next event not yet taken, when its TICK is at most loop_ticks.
    bool NextDue(std::int64_t loop_ticks, InputEvent* event);
    // The next event whatever its TICK (no tick passes while the game waits); false when none
    // is left.
    bool TakeNext(InputEvent* event);
    bool Finished() const { return next_ == replay_.events.size(); }

  private:
    const Replay& replay_;
    std::size_t next_ = 0;
};
