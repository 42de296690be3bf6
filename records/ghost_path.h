// Where a run's ball was at each of its game ticks, read from that run's trace: what the window
// draws as the ghost of the best run, at the same course position whatever the player's scroll.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "events/handled_message.h"
#include "game/game_state.h"

class GhostPath {
  public:
    // The trace of a replay (one JSON line a handled message); the first run in it is taken,
    // from its start key to its end. Lines that are not the trace's are skipped.
    void Read(std::string_view trace);
    // The same points as the run is played, from the messages its trace would show and the
    // state each left: the page, which has no second game to play a trace from.
    void MessageHandled(const HandledMessage& handled, const GameState& state);
    bool Empty() const { return points_.empty(); }

    // The ball after `ticks` game ticks of the run, on a picture scrolled by `scroll_offset`;
    // false once the run had ended by then.
    bool At(std::int64_t ticks, std::int32_t scroll_offset, int* x, int* y) const;

    // The points as x, course y, x, course y..., from the start key on.
    std::vector<std::int32_t> Flat() const;

  private:
    // One traced message with the state after it; false once the run has ended.
    bool Step(bool key, bool tick, std::int32_t started, std::int32_t crashed, std::int32_t x,
              std::int32_t course_y);

    struct Point {
        std::int32_t x;
        std::int32_t course_y;  // the picture's y less the scroll then
    };
    std::vector<Point> points_;  // [0] at the start key, then one a game tick
    bool running_ = false;
    bool ended_ = false;
};
