#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a 4-bit BMP file says about itself, header fields as stored.
struct BmpFile {
    std::uint32_t file_size_field = 0;
    std::uint32_t pixel_offset = 0;
    std::uint32_t info_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive for bottom-up rows
    std::uint16_t planes = 0;
    std::uint16_t bits_per_pixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::int32_t x_pixels_per_metre = 0;
    std::int32_t y_pixels_per_metre = 0;
    std::uint32_t colours_used = 0;
    std::array<std::uint32_t, 16> palette{};  // B, G, R, 0 as one little-endian word
    std::size_t bytes_read = 0;
    std::vector<std::uint8_t> pixels;  // palette indices, top row first

    int at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Reads a bottom-up 4-bit uncompressed BMP. Returns an empty string on
// success, else what is wrong with the file.
std::string ReadBmp4(const std::string& path, BmpFile& out);
