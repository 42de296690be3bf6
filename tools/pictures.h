#pragma once

#include <string>
#include <vector>

#include "tools/indexed_image.h"

struct Picture {
    int id;
    std::string file_name;  // resources/<file_name>
    IndexedImage image;
};

// The fonts the captions are drawn from.
struct CaptionFonts {
    std::string japanese;  // a gothic face with kana and kanji
    std::string digits;    // an upright bold Latin face, slanted here
};

// All 27 pictures in load order. Throws std::runtime_error if a caption
// cannot be drawn inside its area.
std::vector<Picture> MakePictures(const CaptionFonts& fonts);
