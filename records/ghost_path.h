// Where a run's ball was at each of its game ticks, read from that run's trace: what the window
// draws as the ghost of the best run, at the same course position whatever the player's scroll.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class GhostPath {
  public:
    // The trace of a replay (one JSON line a handled message); the first run in it is taken,
    // from its start key to its end. Lines that are not the trace's are skipped.
    void Read(std::string_view trace);
    bool Empty() const { return points_.empty(); }

    // The ball after `ticks` game ticks of the run, on a picture scrolled by `scroll_offset`;
    // false once the run had ended by then.
    bool At(std::int64_t ticks, std::int32_t scroll_offset, int* x, int* y) const;

  private:
    struct Point {
        std::int32_t x;
        std::int32_t course_y;  // the picture's y less the scroll then
    };
    std::vector<Point> points_;  // [0] at the start key, then one a game tick
};
