// Where a picture differs from the one shown before it, so that only those parts are sent to the
// display again: most ticks move the ball, the blocks and the clock, not the whole course.
#pragma once

#include <cstdint>
#include <vector>

struct PictureArea {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const PictureArea&) const = default;
};

// The areas of `now` that differ from `before` (both `width` x `height`, rows top first), in
// cells of CHANGED_CELL_WIDTH x CHANGED_CELL_HEIGHT (smaller at the right and bottom edges):
// changed cells side by side in a band are one area, and an area with the same columns in the
// band below grows down. Together they cover every changed pixel; none overlap.
std::vector<PictureArea> ChangedAreas(const std::uint32_t* before, const std::uint32_t* now,
                                      int width, int height);

constexpr int CHANGED_CELL_WIDTH = 32;
constexpr int CHANGED_CELL_HEIGHT = 16;
