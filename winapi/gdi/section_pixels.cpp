#include <algorithm>

#include "winapi/gdi/gdi_objects.h"

void ConvertSection(PixelData* pixels) {
    const int width = pixels->width;
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
    pixels->rgb.resize(static_cast<std::size_t>(width) * pixels->height);
    pixels->row_colour.resize(static_cast<std::size_t>(pixels->height));
    for (int y = 0; y < pixels->height; ++y) {
        const std::uint8_t* indices = &pixels->indices[row_bytes * y];
        std::uint32_t* row = &pixels->rgb[static_cast<std::size_t>(width) * y];
        for (int x = 0; x < width; ++x)
            row[x] = pixels->palette[x % 2 == 0 ? indices[x / 2] >> 4 : indices[x / 2] & 0x0F];
        bool solid =
            std::all_of(row, row + width, [&](std::uint32_t rgb) { return rgb == row[0]; });
        pixels->row_colour[y] = solid ? row[0] : MIXED_ROW;
    }
    const std::uint32_t first = pixels->row_colour[0];
    const bool one = std::all_of(pixels->row_colour.begin(), pixels->row_colour.end(),
                                 [&](std::uint32_t rgb) { return rgb == first; });
    pixels->colour = one ? first : MIXED_ROW;
}
