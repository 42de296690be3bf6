// Bit-block copies onto 32-bit surfaces, from 32-bit or 4-bit palette sources.
#include <bit>
#include <cstdio>
#include <cstring>

#include "winapi/gdi/gdi_objects.h"
#include "winapi/gdi/surface_size.h"

namespace {

struct CopyRect {
    int x, y, width, height, source_x, source_y;
};

// Trims the copy to what lies inside both the destination and the source.
bool ClipCopy(CopyRect& r, const PixelData& dest, const PixelData& source) {
    if (r.source_x < 0) {
        r.x -= r.source_x;
        r.width += r.source_x;
        r.source_x = 0;
    }
    if (r.source_y < 0) {
        r.y -= r.source_y;
        r.height += r.source_y;
        r.source_y = 0;
    }
    if (r.x < 0) {
        r.source_x -= r.x;
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.source_y -= r.y;
        r.height += r.y;
        r.y = 0;
    }
    if (r.width > source.width - r.source_x) r.width = source.width - r.source_x;
    if (r.height > source.height - r.source_y) r.height = source.height - r.source_y;
    if (r.width > dest.width - r.x) r.width = dest.width - r.x;
    if (r.height > dest.height - r.y) r.height = dest.height - r.y;
    return r.width > 0 && r.height > 0;
}

// One source row as 0x00RRGGBB, in the caller's buffer when it has to be converted.
const std::uint32_t* SourceRow(const PixelData& source, int x, int y, int width,
                               std::uint32_t* converted) {
    if (source.bits == 32) return &source.rgb[static_cast<std::size_t>(y) * source.width + x];
    const std::uint8_t* pairs =
        &source.indices[static_cast<std::size_t>(y) * ((source.width + 1) / 2) + x / 2];
    const std::uint32_t* palette = source.palette;
    int i = 0;
    if (x & 1) converted[i++] = palette[*pairs++ & 0x0F];
    // Whole bytes go through the table of pixel pairs, two pixels a store.
    static_assert(std::endian::native == std::endian::little, "pair table: left pixel low");
    const std::uint64_t* pair_rgb = source.pair_rgb.data();
    for (; i + 1 < width; i += 2, ++pairs)
        std::memcpy(converted + i, &pair_rgb[*pairs], 8);
    if (i < width) converted[i] = palette[*pairs >> 4];
    return converted;
}

enum class RasterOp { Copy, And, Or };

void CombineRow(std::uint32_t* to, const std::uint32_t* from, int width, RasterOp op,
                bool leftwards) {
    if (op == RasterOp::Copy) {
        if (to != from) std::memmove(to, from, static_cast<std::size_t>(width) * sizeof *to);
        return;
    }
    for (int n = 0; n < width; ++n) {
        int i = leftwards ? width - 1 - n : n;
        to[i] = op == RasterOp::And ? to[i] & from[i] : to[i] | from[i];
    }
}

void CopyRows(PixelData& dest, const PixelData& source, const CopyRect& r, RasterOp op) {
    // A copy within one surface walks away from the overlap.
    bool upwards = &dest == &source && r.y > r.source_y;
    bool leftwards = &dest == &source && r.y == r.source_y && r.x > r.source_x;
    std::uint32_t converted[MAX_SURFACE_SIDE];
    for (int n = 0; n < r.height; ++n) {
        int row = upwards ? r.height - 1 - n : n;
        std::uint32_t* to = &dest.rgb[static_cast<std::size_t>(r.y + row) * dest.width + r.x];
        // A plain copy converts a palette row straight into the destination.
        std::uint32_t* buffer = op == RasterOp::Copy ? to : converted;
        const std::uint32_t* from =
            SourceRow(source, r.source_x, r.source_y + row, r.width, buffer);
        CombineRow(to, from, r.width, op, leftwards);
    }
}

bool ParseRop(DWORD rop, RasterOp* op) {
    switch (rop) {
        case SRCCOPY:
            *op = RasterOp::Copy;
            return true;
        case SRCAND:
            *op = RasterOp::And;
            return true;
        case SRCPAINT:
            *op = RasterOp::Or;
            return true;
    }
    return false;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop) {
    RasterOp op;
    if (!ParseRop(rop, &op)) {
        std::fprintf(stderr, "gdi: BitBlt: raster operation 0x%08X is not supported\n",
                     static_cast<unsigned>(rop));
        return FALSE;
    }
    GdiSlot* dest_dc = FindGdiDC(dest, "BitBlt");
    GdiSlot* source_dc = FindGdiDC(source, "BitBlt");
    if (dest_dc == nullptr || source_dc == nullptr) return FALSE;
    PixelData& to = *DCPixels(dest_dc);
    const PixelData& from = *DCPixels(source_dc);
    if (to.bits != 32) {
        std::fprintf(stderr,
                     "gdi: BitBlt: destination %p holds a %d-bit bitmap; only 32-bit "
                     "destinations are drawn on\n",
                     static_cast<void*>(dest), to.bits);
        return FALSE;
    }
    CopyRect r{x, y, width, height, source_x, source_y};
    if (ClipCopy(r, to, from)) CopyRows(to, from, r, op);
    return TRUE;
}
