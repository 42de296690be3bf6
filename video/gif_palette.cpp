#include "video/gif_palette.h"

#include <array>

namespace {

// The standard 16-colour palette has only these levels in each component, and copies, ANDs and
// ORs of them (all the game's blits do) stay among them: 64 colours cover every frame.
constexpr int LEVELS[] = {0x00, 0x80, 0xC0, 0xFF};

// Each component value to the index of its level; a value between levels takes the nearest.
constexpr std::array<std::uint8_t, 256> LevelOfValue() {
    std::array<std::uint8_t, 256> level{};
    for (int value = 0; value < 256; ++value)
        for (int i = 1; i < 4; ++i)
            if (value - LEVELS[level[value]] > LEVELS[i] - value) level[value] = i;
    return level;
}

constexpr std::array<std::uint8_t, 256> LEVEL_OF_VALUE = LevelOfValue();

std::uint8_t IndexOf(std::uint32_t rgb) {
    return static_cast<std::uint8_t>(LEVEL_OF_VALUE[(rgb >> 16) & 0xFF] << 4 |
                                     LEVEL_OF_VALUE[(rgb >> 8) & 0xFF] << 2 |
                                     LEVEL_OF_VALUE[rgb & 0xFF]);
}

}  // namespace

void FillGifPalette(std::uint32_t palette[GIF_PALETTE_SIZE]) {
    for (int i = 0; i < GIF_PALETTE_SIZE; ++i)
        palette[i] = 0xFF000000;
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b)
                palette[r << 4 | g << 2 | b] =
                    0xFF000000 | LEVELS[r] << 16 | LEVELS[g] << 8 | LEVELS[b];
}

void IndexGifRows(const std::uint8_t* pixels, int pixels_stride, int width, int height,
                  std::uint8_t* indices, int indices_stride) {
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * pixels_stride);
        std::uint8_t* out = indices + y * indices_stride;
        for (int x = 0; x < width; ++x)
            out[x] = IndexOf(row[x]);
    }
}
