// A picture as the tests compare them: whole pixels, no padding.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top first
    bool operator==(const Picture&) const = default;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The block at (left, top); an empty picture when it does not lie wholly inside.
    Picture Crop(int left, int top, int crop_width, int crop_height) const;
};
