#include <algorithm>

#include "winapi/gdi/gdi_objects.h"

void ConvertSection(PixelData* pixels) {
    const int width = pixels->width;
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
    pixels->rgb.resize(static_cast<std::size_t>(width) * pixels->height);
    pixels->row_colour.resize(static_cast<std::size_t>(pixels->height));
    // Kept apart from the rows written, which the compiler could not tell from them.
    std::uint32_t palette[16];
    std::copy_n(pixels->palette, 16, palette);
    for (int y = 0; y < pixels->height; ++y) {
        const std::uint8_t* indices = &pixels->indices[row_bytes * y];
        std::uint32_t* row = &pixels->rgb[static_cast<std::size_t>(width) * y];
        // Two pixels a byte; whether the row is of one colour is found on the way.
        const std::uint32_t start = palette[indices[0] >> 4];
        std::uint32_t differs = 0;
        int x = 0;
        for (; x + 1 < width; x += 2) {
            const std::uint32_t left = palette[indices[x / 2] >> 4];
            const std::uint32_t right = palette[indices[x / 2] & 0x0F];
            row[x] = left;
            row[x + 1] = right;
            differs |= (left ^ start) | (right ^ start);
        }
        if (x < width) {
            row[x] = palette[indices[x / 2] >> 4];
            differs |= row[x] ^ start;
        }
        pixels->row_colour[y] = differs == 0 ? start : MIXED_ROW;
    }
    const std::uint32_t first = pixels->row_colour[0];
    const bool one = std::all_of(pixels->row_colour.begin(), pixels->row_colour.end(),
                                 [&](std::uint32_t rgb) { return rgb == first; });
    pixels->colour = one ? first : MIXED_ROW;
}
