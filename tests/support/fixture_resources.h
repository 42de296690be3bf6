// Bitmap resources made by the test, in place of the game's own, and a small BMP writer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Replaces the built-in table for this test program; an ID not in it is missing.
extern std::map<int, std::vector<std::uint8_t>> fixture_bitmaps;

// A 4-bit bottom-up BMP with the 16-colour palette; indices given top row first.
std::vector<std::uint8_t> MakeBmp(int width, int height, const std::vector<std::uint8_t>& indices);

// Palette indices of the standard 16 colours the pictures use.
enum : std::uint8_t { BLACK = 0, RED = 9, YELLOW = 11, CYAN = 14, WHITE = 15 };
constexpr std::uint32_t VGA_PALETTE[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
