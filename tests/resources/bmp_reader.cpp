/*
 * Reads a whole BMP file into memory, copies its header fields and palette, then unpacks the pixel
 * rows into one palette index a byte. Header fields are filled in before the format is checked, so
 * a refused file may leave them set while the pixels stay untouched. The size checks come before
 * the reads that rely on them.
 */
#include "tests/resources/bmp_reader.h"

#include <fstream>
#include <iterator>

namespace {

// Widened before shifting, so a high byte of 0x80 or more does not shift into an int's sign bit.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

std::string ReadBmp4(const std::string& path, BmpFile& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return path + ": cannot open";
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
    out.bytes_read = b.size();
    if (b.size() < 14 + 40 + 64) return path + ": shorter than the headers and palette";
    if (b[0] != 'B' || b[1] != 'M') return path + ": no BM signature";
    out.file_size_field = Read32(b, 2);
    out.pixel_offset = Read32(b, 10);
    out.info_size = Read32(b, 14);
    out.width = std::int32_t(Read32(b, 18));
    out.height = std::int32_t(Read32(b, 22));
    out.planes = Read16(b, 26);
    out.bits_per_pixel = Read16(b, 28);
    out.compression = Read32(b, 30);
    out.image_size = Read32(b, 34);
    out.x_pixels_per_metre = std::int32_t(Read32(b, 38));
    out.y_pixels_per_metre = std::int32_t(Read32(b, 42));
    out.colours_used = Read32(b, 46);
    for (std::size_t i = 0; i < 16; ++i)
        out.palette[i] = Read32(b, 54 + 4 * i);

    if (out.bits_per_pixel != 4 || out.compression != 0) return path + ": not 4-bit uncompressed";
    // The signed cast above turns a top-down file's height negative, so it is refused here.
    if (out.width <= 0 || out.height <= 0 || out.width > 4096 || out.height > 4096) {
        return path + ": not a bottom-up picture of a sane size";
    }
    const std::size_t row_bytes = (std::size_t(out.width) * 4 + 31) / 32 * 4;
    // The offset is tested first because the subtraction is unsigned and would wrap.
    if (out.pixel_offset > b.size() || b.size() - out.pixel_offset < row_bytes * out.height) {
        return path + ": pixel rows run past the end of the file";
    }
    out.pixels.assign(std::size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        // The last stored row is the top one: with height 30, y = 0 reads stored row 29.
        const std::size_t row = out.pixel_offset + row_bytes * std::size_t(out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t pair = b[row + std::size_t(x) / 2];
            // The high four bits hold the left pixel of each pair.
            out.pixels[std::size_t(y) * out.width + x] = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
        }
    }
    return "";
}
