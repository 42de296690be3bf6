// The GIF's one fixed palette: every colour the game's blits can make, so each pixel is exact.
#pragma once

#include <cstdint>

constexpr int GIF_PALETTE_SIZE = 256;

// 0xFFRRGGBB entries, as a palettized frame carries them.
void FillGifPalette(std::uint32_t palette[GIF_PALETTE_SIZE]);

// Rows of 0x00RRGGBB pixels as palette indices; strides in bytes.
void IndexGifRows(const std::uint8_t* pixels, int pixels_stride, int width, int height,
                  std::uint8_t* indices, int indices_stride);
