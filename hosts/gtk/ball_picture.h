// The game's ball as the program's icons show it: its own colours where its mask is black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BallPicture {
    int width = 0;
    int height = 0;
    std::vector<std::int64_t> pixels;  // rows top first: 0x00RRGGBB, or -1 off the ball
};

// From the bitmaps built into the program; false with a one-line reason.
bool LoadBallPicture(BallPicture* ball, std::string* error);
