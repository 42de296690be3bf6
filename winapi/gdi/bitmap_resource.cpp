/*
 * Turns a bitmap built into the program into a GDI bitmap handle. LoadImageA finds the resource by
 * number and hands its bytes to DecodeBitmapResource, which checks the headers before it copies
 * palette and indices, then has ConvertSection make the 32-bit form that copies read. A failed
 * check comes back as text through Fail, and LoadImageA prints it with the resource's number and
 * file and returns nullptr. On success the pixels move into the GDI table, and the caller holds
 * the handle.
 */
#include "winapi/gdi/bitmap_resource.h"

#include <cstdio>

#include "resources/embedded_resources.h"
#include "winapi/gdi/surface_size.h"

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::size_t INFO_HEADER_SIZE = 40;
constexpr std::size_t PALETTE_SIZE = 16 * 4;

std::uint32_t Read32(const std::uint8_t* p) {
    // The top byte is widened to unsigned first: shifted as an int, a value of 0x80 or more would
    // not fit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Returns false so that a failed check can report and leave in one statement. The values reach
// snprintf as long long, so a format may use only %lld, at most three times; text beyond 199
// characters is cut off.
bool Fail(std::string* error, const char* format, long long a = 0, long long b = 0,
          long long c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    *error = text;
    return false;
}

}  // namespace

bool DecodeBitmapResource(const std::uint8_t* bytes, std::size_t size, PixelData* pixels,
                          std::string* error) {
    const std::size_t headers = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    // Comes before any field is read, since the reads below reach into the first 54 bytes
    // unchecked.
    if (size < headers)
        return Fail(error, "%lld bytes is too short for the %lld bytes of headers",
                    static_cast<long long>(size), static_cast<long long>(headers));
    if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, "does not start with \"BM\"");
    const std::uint8_t* info = bytes + FILE_HEADER_SIZE;
    std::uint32_t file_size = Read32(bytes + 2);
    std::uint32_t pixel_offset = Read32(bytes + 10);
    std::uint32_t info_size = Read32(info);
    auto width = static_cast<std::int32_t>(Read32(info + 4));
    // Read as signed because a negative height marks a top-down bitmap, which the size check below
    // then refuses.
    auto height = static_cast<std::int32_t>(Read32(info + 8));
    std::uint16_t planes = Read16(info + 12);
    std::uint16_t bit_count = Read16(info + 14);
    std::uint32_t compression = Read32(info + 16);
    std::uint32_t image_size = Read32(info + 20);
    std::uint32_t colours_used = Read32(info + 32);

    if (file_size != size)
        return Fail(error, "header gives a file size of %lld bytes, the resource has %lld",
                    file_size, static_cast<long long>(size));
    if (info_size != INFO_HEADER_SIZE)
        return Fail(error, "information header is %lld bytes, not 40", info_size);
    if (width <= 0 || width > MAX_SURFACE_SIDE || height <= 0 || height > MAX_SURFACE_SIDE)
        return Fail(error, "size %lldx%lld is not a bottom-up bitmap of 1..%lld pixels a side",
                    width, height, MAX_SURFACE_SIDE);
    if (planes != 1) return Fail(error, "has %lld planes, not 1", planes);
    if (bit_count != 4) return Fail(error, "has %lld bits per pixel, not 4", bit_count);
    if (compression != 0) return Fail(error, "is compressed (method %lld)", compression);
    // Zero means the full palette for the bit depth, which is 16 colours at 4 bits.
    if (colours_used != 0 && colours_used != 16)
        return Fail(error, "palette has %lld colours, not 16", colours_used);

    // Stored rows are padded to a multiple of 4 bytes: a width of 10 needs 40 bits, and (40 + 31)
    // / 32 * 4 gives 8 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * 4 + 31) / 32 * 4;
    const std::size_t rows_size = stride * static_cast<std::size_t>(height);
    if (image_size != 0 && image_size != rows_size)
        return Fail(error, "header gives %lld bytes of pixels, a %lld-pixel-wide image has %lld",
                    image_size, width, static_cast<long long>(rows_size));
    if (pixel_offset < headers + PALETTE_SIZE)
        return Fail(error, "pixels start at byte %lld, inside the headers and palette (%lld bytes)",
                    pixel_offset, static_cast<long long>(headers + PALETTE_SIZE));
    // The first test keeps the subtraction from wrapping below zero, and subtracting avoids a sum
    // that could overflow where size_t is 32 bits.
    if (pixel_offset > size || rows_size > size - pixel_offset)
        return Fail(error, "pixels run from byte %lld to %lld, past the end at %lld", pixel_offset,
                    static_cast<long long>(pixel_offset + rows_size), static_cast<long long>(size));

    // Nothing is written to pixels until every check has passed, so a failure leaves the caller's
    // copy as it was.
    pixels->width = width;
    pixels->height = height;
    pixels->bits = 4;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* entry = bytes + headers + 4 * i;  // blue, green, red, unused
        // Bytes 10 20 30 (hex) become 0x00302010; the fourth byte is dropped because surfaces keep
        // their top byte zero.
        pixels->palette[i] = (entry[2] << 16) | (entry[1] << 8) | entry[0];
    }
    // Rows are kept without the padding: a width of 10 takes 5 of its 8 stored bytes, and an odd
    // width leaves the last low nibble unused.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
    pixels->indices.resize(row_bytes * height);
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first, so with a height of 3 row 0 is read from stored
        // row 2.
        const std::uint8_t* row = bytes + pixel_offset + stride * (height - 1 - y);
        std::copy(row, row + row_bytes, pixels->indices.begin() + row_bytes * y);
    }
    // Must follow both loops, as it builds the 32-bit pixels from the palette and indices they
    // fill.
    ConvertSection(pixels);
    return true;
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT) {
    auto id = reinterpret_cast<std::uintptr_t>(name);
    // A name above 0xFFFF is a real string pointer, not a number from MAKEINTRESOURCEA. Zero width
    // and height ask for the picture's own size.
    if (type != IMAGE_BITMAP || id > 0xFFFF || width != 0 || height != 0) {
        std::fprintf(stderr,
                     "LoadImageA: only bitmaps by numeric ID at their own size are "
                     "built in\n");
        return nullptr;
    }
    const EmbeddedResource* resource = FindBitmapResource(static_cast<int>(id));
    if (resource == nullptr) {
        std::fprintf(stderr, "bitmap resource %d: not built into this program\n",
                     static_cast<int>(id));
        return nullptr;
    }
    PixelData pixels;
    std::string error;
    if (!DecodeBitmapResource(resource->bytes, resource->size, &pixels, &error)) {
        std::fprintf(stderr, "bitmap resource %d (%s): %s\n", static_cast<int>(id), resource->file,
                     error.c_str());
        return nullptr;
    }
    return AddGdiObject(GdiKind::Bitmap, std::move(pixels));
}
