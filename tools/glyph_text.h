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
    double slant = 0;  // horizontal shift per pixel of height, for an oblique look
    int embolden = 0;  // extra stroke weight, in 1/64 pixel
    int spacing = 0;   // extra pixels between glyphs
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

// Pen origin on the baseline.
struct Pen {
    int x, y;
};

// Throws std::runtime_error with a one-line message when the font cannot be
// used or lacks a character.
TextInk RenderText(const TextStyle& style, std::string_view utf8);

// The ink's box relative to the pen, and the box around two such boxes.
Area InkBox(const TextInk& text);
Area Union(const Area& a, const Area& b);

// The pen that centres a box of ink in the area; throws if it does not fit.
Pen CentredPen(const Area& ink_box, const Area& area);

void PaintInk(IndexedImage& image, const TextInk& text, Pen pen, std::uint8_t colour);

// Releases the fonts opened so far.
void CloseFonts();
