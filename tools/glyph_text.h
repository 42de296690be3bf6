#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/indexed_image.h"

struct TextStyle {
    std::string font_path;
    int pixel_width = 0;  // nominal em size, in pixels
    int pixel_height = 0;
    double slant = 0;      // horizontal shift per pixel of height, for an oblique look
    int embolden = 0;      // extra stroke weight, in 1/64 pixel
    int spacing = 0;       // extra pixels between glyphs
};

// One line of text rendered in one-bit pixels. The box is relative to the pen
// origin on the baseline, so top is negative for ink above the baseline.
struct TextInk {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // width * height, 1 where there is ink

    bool ink(int x, int y) const { return bits[std::size_t(y) * width + x] != 0; }
};

// Inclusive pixel rectangle.
struct Area {
    int left, top, right, bottom;
};

// Throws std::runtime_error with a one-line message when the font cannot be
// used or lacks a character.
TextInk RenderText(const TextStyle& style, std::string_view utf8);

// Paints the ink with its pen origin at (origin_x, baseline_y).
void PaintInk(IndexedImage& image, const TextInk& text, int origin_x, int baseline_y, std::uint8_t colour);

// Paints the ink centred in the area; throws if it does not fit there.
void PaintCentred(IndexedImage& image, const TextInk& text, const Area& area, std::uint8_t colour);

// Releases the fonts opened so far.
void CloseFonts();
