// The 27 bitmaps the game ships, by resource ID, as every test that checks them expects them.
#pragma once

#include <ostream>
#include <string>

struct ExpectedBitmap {
    int id;
    const char* name;  // the file is resources/ID-NAME.bmp
    int width, height;
};

constexpr ExpectedBitmap EXPECTED_BITMAPS[] = {
    {101, "floor", 50, 50},
    {102, "block", 30, 30},
    {105, "wall", 20, 20},
    {106, "ball", 15, 15},
    {107, "ball-mask", 15, 15},
    {108, "big-explosion", 30, 30},
    {109, "big-explosion-mask", 30, 30},
    {110, "small-explosion", 30, 30},
    {111, "small-explosion-mask", 30, 30},
    {112, "start-banner", 180, 30},
    {113, "start-banner-mask", 180, 30},
    {114, "clear-banner", 180, 25},
    {115, "clear-banner-mask", 180, 25},
    {116, "digit-0", 16, 27},
    {117, "digit-1", 16, 27},
    {118, "digit-2", 16, 27},
    {119, "digit-3", 16, 27},
    {120, "digit-4", 16, 27},
    {121, "digit-5", 16, 27},
    {122, "digit-6", 16, 27},
    {123, "digit-7", 16, 27},
    {124, "digit-8", 16, 27},
    {125, "digit-9", 16, 27},
    {126, "time-caption", 70, 15},
    {127, "level-1", 70, 19},
    {128, "level-2", 64, 19},
    {129, "level-3", 67, 18},
};

// The bitmap's file name inside resources/.
inline std::string FileName(const ExpectedBitmap& bitmap) {
    return std::to_string(bitmap.id) + "-" + bitmap.name + ".bmp";
}

// How a failing parameterised test names its bitmap.
inline void PrintTo(const ExpectedBitmap& bitmap, std::ostream* out) {
    *out << FileName(bitmap);
}
