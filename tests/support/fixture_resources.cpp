/*
 * Serves bitmap lookups from a map the test fills, and builds BMP bytes to put in it. MakeBmp lays
 * out headers, palette and pixels in one zeroed buffer, so fields it does not write stay 0.
 */
#include "tests/support/fixture_resources.h"

#include "resources/embedded_resources.h"

std::map<int, std::vector<std::uint8_t>> fixture_bitmaps;

namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = value & 0xFF;
    out[at + 1] = (value >> 8) & 0xFF;
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> MakeBmp(int width, int height, const std::vector<std::uint8_t>& indices) {
    // Rows are padded to whole 4-byte units: 15 pixels take 60 bits, which become 8 bytes.
    const std::size_t stride = (width * 4 + 31) / 32 * 4;
    const std::size_t offset = 14 + 40 + 64;
    std::vector<std::uint8_t> out(offset + stride * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, offset);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    Put32(out, 22, height);
    Put16(out, 26, 1);
    Put16(out, 28, 4);
    Put32(out, 34, static_cast<std::uint32_t>(stride * height));
    Put32(out, 46, 16);
    for (int i = 0; i < 16; ++i) {
        // BMP palette entries hold blue first, which is the low byte of 0xRRGGBB.
        out[54 + 4 * i] = VGA_PALETTE[i] & 0xFF;
        out[54 + 4 * i + 1] = (VGA_PALETTE[i] >> 8) & 0xFF;
        out[54 + 4 * i + 2] = (VGA_PALETTE[i] >> 16) & 0xFF;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t index = indices[y * width + x];
            // The top row is stored last, and the even pixel of each pair takes the high half of
            // the byte.
            std::uint8_t& byte = out[offset + stride * (height - 1 - y) + x / 2];
            byte |= (x % 2 == 0) ? index << 4 : index;
        }
    return out;
}

const EmbeddedResource* FindBitmapResource(int id) {
    // One shared slot: the next successful lookup overwrites what an earlier pointer shows.
    static EmbeddedResource found;
    auto entry = fixture_bitmaps.find(id);
    if (entry == fixture_bitmaps.end()) return nullptr;
    found = EmbeddedResource{entry->second.data(), entry->second.size(), "fixture.bmp"};
    return &found;
}

const EmbeddedResource* FindMenuResource(int) {
    return nullptr;
}
