// Frames painted through the real PaintFrame onto a client surface, and the pictures of the
// built-in bitmaps to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/game_state.h"
#include "tests/support/fake_platform.h"
#include "tests/support/picture.h"

// A built-in bitmap as 0x00RRGGBB pixels.
Picture ResourcePicture(int id);

class FrameTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void Paint();
    // The w x h block of the window at (x, y).
    Picture Window(int x, int y, int width, int height) const;
    // The window at (x, y) shows the top-left w x h of the picture.
    void ExpectShows(int x, int y, const Picture& picture, int width, int height) const;
    // A masked draw at (x, y) over what the window showed there before.
    void ExpectMaskedOver(const Picture& before, int x, int y, int mask_id, int sprite_id,
                          int width, int height) const;
    void ExpectAll(int x, int y, int width, int height, std::uint32_t rgb) const;
};

constexpr std::uint32_t WHITE_RGB = 0xFFFFFF;
