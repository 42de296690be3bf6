// Bit-block copies onto 32-bit surfaces. Every source is read in its 32-bit form (a section's
// is made when it is loaded), so a row is one copy, one fill or one pass of AND or OR, and a
// copy of a picture of one colour is a fill that may wait (pending_fills.h).
#include <cstdio>
#include <cstring>

#include "winapi/gdi/gdi_objects.h"
#include "winapi/gdi/pending_fills.h"
#include "winapi/gdi/row_operations.h"
#include "winapi/gdi/traded_buffers.h"

namespace {

constexpr std::uint32_t BLACK_RGB = 0x000000;
constexpr std::uint32_t WHITE_RGB = 0xFFFFFF;

struct CopyRect {
    int x, y, width, height, source_x, source_y;
};

// A start before 0 on one side of the copy moves to 0, the other side's start along with it.
void ClipStart(int& start, int& other_start, int& length) {
    if (start >= 0) return;
    other_start -= start;
    length += start;
    start = 0;
}

// Trims the copy to what lies inside both the destination and the source.
bool ClipCopy(CopyRect& r, const SurfaceView& dest, const SurfaceView& source) {
    ClipStart(r.source_x, r.x, r.width);
    ClipStart(r.source_y, r.y, r.height);
    ClipStart(r.x, r.source_x, r.width);
    ClipStart(r.y, r.source_y, r.height);
    if (r.width > source.width - r.source_x) r.width = source.width - r.source_x;
    if (r.height > source.height - r.source_y) r.height = source.height - r.source_y;
    if (r.width > dest.width - r.x) r.width = dest.width - r.x;
    if (r.height > dest.height - r.y) r.height = dest.height - r.y;
    return r.width > 0 && r.height > 0;
}

enum class RasterOp { Copy, And, Or };

// Within one surface a row may overlap itself; walking away from the overlap reads every source
// word before it is overwritten.
void CombineOverlapping(std::uint32_t* to, const std::uint32_t* from, int width, RasterOp op) {
    for (int n = 0; n < width; ++n) {
        int i = to > from ? width - 1 - n : n;
        to[i] = op == RasterOp::And ? to[i] & from[i] : to[i] | from[i];
    }
}

// A source row of one colour: the operation reduces to a fill or to nothing where that is
// exact. Surfaces hold 0x00RRGGBB words, so AND with white and OR with black change nothing.
void CombineSolid(std::uint32_t* to, std::uint32_t rgb, const std::uint32_t* from, int width,
                  RasterOp op) {
    if (op == RasterOp::Copy || (op == RasterOp::And && rgb == BLACK_RGB))
        FillRow(to, rgb, width);
    else if (op == RasterOp::And && rgb != WHITE_RGB)
        AndRow(to, from, width);
    else if (op == RasterOp::Or && rgb != BLACK_RGB)
        OrRow(to, from, width);
}

void CombineRow(std::uint32_t* to, const std::uint32_t* from, int width, RasterOp op) {
    if (op == RasterOp::Copy)
        std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof *to);
    else if (op == RasterOp::And)
        AndRow(to, from, width);
    else
        OrRow(to, from, width);
}

// A copy within one surface walks away from the overlap, rows as well as words.
void CopyRowsWithin(const SurfaceView& surface, const CopyRect& r, RasterOp op) {
    const bool upwards = r.y > r.source_y;
    for (int n = 0; n < r.height; ++n) {
        const int row = upwards ? r.height - 1 - n : n;
        std::uint32_t* to =
            surface.rgb + static_cast<std::size_t>(r.y + row) * surface.stride + r.x;
        const std::uint32_t* from =
            surface.rgb + static_cast<std::size_t>(r.source_y + row) * surface.stride + r.source_x;
        if (op == RasterOp::Copy)
            std::memmove(to, from, static_cast<std::size_t>(r.width) * sizeof *to);
        else
            CombineOverlapping(to, from, r.width, op);
    }
}

// One operation for every row, so that the compiler makes a loop of it alone.
template <RasterOp OP>
void CombineRows(const SurfaceView& dest, const SurfaceView& source, const CopyRect& r) {
    std::uint32_t* to = dest.rgb + static_cast<std::size_t>(r.y) * dest.stride + r.x;
    const std::uint32_t* from =
        source.rgb + static_cast<std::size_t>(r.source_y) * source.stride + r.source_x;
    const std::uint32_t* colour = source.row_colour;
    if (colour == nullptr) {
        for (int row = 0; row < r.height; ++row, to += dest.stride, from += source.stride)
            CombineRow(to, from, r.width, OP);
        return;
    }
    colour += r.source_y;
    for (int row = 0; row < r.height; ++row, to += dest.stride, from += source.stride) {
        if (colour[row] != MIXED_ROW)
            CombineSolid(to, colour[row], from, r.width, OP);
        else
            CombineRow(to, from, r.width, OP);
    }
}

void CopyRows(const SurfaceView& dest, const SurfaceView& source, const CopyRect& r, RasterOp op) {
    if (dest.rgb == source.rgb)
        CopyRowsWithin(dest, r, op);
    else if (op == RasterOp::Copy)
        CombineRows<RasterOp::Copy>(dest, source, r);
    else if (op == RasterOp::And)
        CombineRows<RasterOp::And>(dest, source, r);
    else
        CombineRows<RasterOp::Or>(dest, source, r);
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
    WriteUnwrittenColours({dest_dc, source_dc});
    const SurfaceView& to = dest_dc->view;
    const SurfaceView& from = source_dc->view;
    // A section's indices are its picture; drawing on its 32-bit form alone would lose that.
    if (to.bits != 32) {
        std::fprintf(stderr,
                     "gdi: BitBlt: destination %p holds a %d-bit bitmap; only 32-bit "
                     "destinations are drawn on\n",
                     static_cast<void*>(dest), to.bits);
        return FALSE;
    }
    if (op == RasterOp::Copy && TradeBuffers(dest, source, x, y, width, height, source_x, source_y))
        return TRUE;
    CopyRect r{x, y, width, height, source_x, source_y};
    if (!ClipCopy(r, to, from)) return TRUE;
    const bool waiting_fill = op == RasterOp::Copy && from.colour != MIXED_ROW;
    BeforeCopy(dest, to, from, r.x, r.y, r.width, r.height, waiting_fill);
    if (waiting_fill) {
        AddPendingFill(to.rgb, to.stride, r.x, r.y, r.width, r.height, from.colour);
        return TRUE;
    }
    // An opaque copy from elsewhere reads nothing of what waits beneath it.
    const bool cover = op == RasterOp::Copy && to.rgb != from.rgb &&
                       CoverPendingFills(to.rgb, r.x, r.y, r.width, r.height);
    if (!cover) {
        MakePendingFills(to.rgb);
        SurfaceWritten(to.rgb, r.x, r.y, r.width, r.height);
    }
    MakePendingFills(from.rgb);
    // A loaded picture never changes: a copy from it may already stand where it would go.
    if (cover &&
        CopyStands(to.rgb, r.x, r.y, r.width, r.height, from.bits == 4 ? from.rgb : nullptr,
                   from.stride, r.source_x, r.source_y))
        return TRUE;
    CopyRows(to, from, r, op);
    return TRUE;
}
