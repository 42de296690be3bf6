/*
 * Turns a palette-index picture into the bytes of an uncompressed 4-bit bitmap, and puts files on
 * disk through a temporary neighbour that is renamed once complete. The encoder works in memory
 * only; WriteFileBytes passes a finished buffer to WriteFileAside, which equally takes any
 * callback that writes to an open stream.
 */
#include "tools/bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPaletteSize = 16 * 4;
constexpr std::int32_t kPixelsPerMetre = 2835;  // 72 dpi, the same in every file

// Low byte first whatever the host's byte order, as the format requires; bits above the sixteenth
// are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp4(const IndexedImage& image) {
    // Rows are padded to whole 32-bit words: a width of 15 needs 60 bits, (60 + 31) / 32 gives 2
    // words, so 8 bytes.
    const std::uint32_t row_bytes = (std::uint32_t(image.width) * 4 + 31) / 32 * 4;
    const std::uint32_t image_size = row_bytes * std::uint32_t(image.height);
    const std::uint32_t pixel_offset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;

    std::vector<std::uint8_t> out;
    out.reserve(pixel_offset + image_size);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixel_offset + image_size);
    Put32(out, 0);
    Put32(out, pixel_offset);

    Put32(out, kInfoHeaderSize);
    Put32(out, std::uint32_t(image.width));
    Put32(out, std::uint32_t(image.height));  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB
    Put32(out, image_size);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 16);
    Put32(out, 0);

    for (const auto& rgb : kPalette) {
        // Palette entries are stored blue, green, red and a zero byte, the reverse of kPalette's
        // order.
        out.push_back(rgb[2]);
        out.push_back(rgb[1]);
        out.push_back(rgb[0]);
        out.push_back(0);
    }

    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(row_bytes, 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.at(x, y) & 0x0F;
            // The left pixel of each pair takes the high half of the byte: x = 4 and x = 5 share
            // byte 2, with 4 in the upper bits.
            row[std::size_t(x) / 2] |= (x % 2 == 0) ? std::uint8_t(index << 4) : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteFileAside(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const std::string temp_path = path + ".part";
    std::FILE* file = std::fopen(temp_path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_bitmaps: cannot create %s: %s\n", temp_path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // An encoder that fails sets no errno: the line then names no system error.
    errno = 0;
    const bool written = write(file);
    // Closed even after a failed write; buffered data may reach the disk only here, so its result
    // counts too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp_path.c_str(), path.c_str()) != 0) {
        // Saved first, because the calls below may change errno.
        const int reason = errno;
        std::fprintf(stderr, "make_bitmaps: cannot write %s%s%s\n", path.c_str(),
                     reason != 0 ? ": " : "", reason != 0 ? std::strerror(reason) : "");
        std::remove(temp_path.c_str());
        return false;
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileAside(path, [&bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}
