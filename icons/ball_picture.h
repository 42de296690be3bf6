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

// From the bytes of the ball's bitmap file and its mask's (a build tool reads them itself).
bool BallPictureFromFiles(const std::vector<std::uint8_t>& ball_file,
                          const std::vector<std::uint8_t>& mask_file, BallPicture* ball,
                          std::string* error);
