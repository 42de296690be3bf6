// F12's picture: the client area as a PNG named for the moment, in the desktop's pictures
// folder (or ~/Pictures), never over an earlier one.
#pragma once

#include <cstdint>
#include <string>

// The desktop's pictures folder when it is a folder other than home, else home/Pictures, made
// when missing (a failure to make it shows when the picture is written).
std::string ChoosePicturesFolder(const char* pictures, const std::string& home);

// What to tell the user: "saved PATH", or why it was not; a failure is said on standard error
// too.
std::string SavePictureFile(const std::uint32_t* pixels, int width, int height);
