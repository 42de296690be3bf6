// F12's picture: the client area as a PNG named for the moment, in the desktop's pictures
// folder (or the current one), never over an earlier one.
#pragma once

#include <cstdint>
#include <string>

// What to tell the user: "saved PATH", or why it was not; a failure is said on standard error
// too.
std::string SavePictureFile(const std::uint32_t* pixels, int width, int height);
