// A set of ball positions on the playfield, one bit for each pixel.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "game/course.h"

class PositionSet {
  public:
    PositionSet() : bits_((PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT + 63) / 64) {}

    static bool OnPlayfield(int32_t x, int32_t y) {
        return x >= 0 && x < PLAYFIELD_WIDTH && y >= 0 && y < PLAYFIELD_HEIGHT;
    }
    bool Has(int32_t x, int32_t y) const {
        const int32_t i = Index(x, y);
        return (bits_[i / 64] >> (i % 64) & 1) != 0;
    }
    void Add(int32_t x, int32_t y) {
        const int32_t i = Index(x, y);
        bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    // Calls visit(x, y) for every position, row by row from the top.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::size_t word = 0; word < bits_.size(); ++word)
            for (std::uint64_t left = bits_[word]; left != 0; left &= left - 1) {
                const int32_t i = static_cast<int32_t>(word * 64) + std::countr_zero(left);
                visit(i % PLAYFIELD_WIDTH, i / PLAYFIELD_WIDTH);
            }
    }

  private:
    static int32_t Index(int32_t x, int32_t y) { return y * PLAYFIELD_WIDTH + x; }
    std::vector<std::uint64_t> bits_;
};
