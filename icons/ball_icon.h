// The program's icon: the game's own ball and its mask, magnified in whole pixels on a
// transparent square. The build installs it as files; the window sets it from memory, so that
// it shows also when the program runs from its build folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "icons/ball_picture.h"

constexpr std::array<int, 8> ICON_SIZES = {16, 22, 24, 32, 48, 64, 128, 256};

// size x size pixels of 8-bit RGBA, rows top first; false with a one-line reason.
bool DrawBallIcon(int size, std::vector<std::uint8_t>* rgba, std::string* error);

// The same of a ball already read (the Windows build reads it from the bitmap files).
std::vector<std::uint8_t> DrawBallIcon(const BallPicture& ball, int size);
