/*
 * Lets a copy of a whole bitmap to a client surface finish by swapping two pixel buffers instead
 * of moving the pixels. One shared record holds the single outstanding trade and, apart from it,
 * the last pair that traded with the area the client changed since. The Before functions must run
 * ahead of the copy, fill, erase or free they announce, because Reclaim reads the picture out of
 * the client's buffer, which that step may overwrite or release.
 */
#include "winapi/gdi/traded_buffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "winapi/gdi/pending_fills.h"

namespace {

struct Rect {
    int left, top, right, bottom;
};

// A null bitmap means no trade is outstanding, whatever the other fields hold. The last pair
// outlives Reclaim, so the next trade between them can still carry over just the changed area.
struct Trade {
    // The bitmap whose picture the client holds, while its own buffer holds an older one.
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ client = nullptr;
    const std::uint32_t* picture = nullptr;  // the bitmap's own buffer
    int width = 0, height = 0;
    // The last pair that traded, and what the client changed since outside the bitmap.
    HGDIOBJ last_bitmap = nullptr;
    HGDIOBJ last_client = nullptr;
    Rect changed{};
};

Trade trade;

GdiSlot* Live(HGDIOBJ handle, GdiKind kind) {
    return GdiObjectKind(handle) == kind ? FindGdiObject(handle, kind, "BitBlt") : nullptr;
}

// Both buffers are indexed by from.width, so from must be the client, whose width is their common
// stride. With a client 640 wide, row 2 starts at word 1280 even for a bitmap 600 wide.
void CopyRow(PixelData& to, const PixelData& from, int y, int left, int right) {
    if (left >= right) return;
    const std::size_t start = static_cast<std::size_t>(y) * from.width + left;
    std::memcpy(&to.rgb[start], &from.rgb[start],
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
}

// The bitmap gets its picture back, unless fills that wait cover it all.
void Reclaim() {
    if (trade.bitmap == nullptr) return;
    GdiSlot* bitmap = Live(trade.bitmap, GdiKind::Bitmap);
    GdiSlot* client = Live(trade.client, GdiKind::ClientSurface);
    // Cleared before the calls below, so that a nested call of Reclaim finds no trade and returns
    // at once.
    trade.bitmap = nullptr;
    PixelData& picture = bitmap->pixels;
    if (PendingFillsCover(picture.rgb.data(), picture.width, picture.height)) return;
    MakePendingFills(client->pixels.rgb.data());
    for (int y = 0; y < picture.height; ++y)
        CopyRow(picture, client->pixels, y, 0, picture.width);
    ForgetSurface(picture.rgb.data());
}

bool Overlaps(int x, int y, int width, int height) {
    return x < trade.width && y < trade.height && x + width > 0 && y + height > 0;
}

}  // namespace

PixelData CompatiblePixels(HDC dc, int width, int height) {
    if (GdiObjectKind(dc) == GdiKind::ClientSurface) {
        const PixelData& client = FindGdiObject(dc, GdiKind::ClientSurface, "")->pixels;
        if (width <= client.width && height <= client.height) {
            PixelData pixels = SolidPixels(client.width, client.height, 0);
            pixels.width = width;
            pixels.height = height;
            pixels.stride = client.width;
            return pixels;
        }
    }
    return SolidPixels(width, height, 0);
}

bool TradeBuffersAtOrigin(HDC dest, HDC source, int width, int height) {
    GdiSlot* client = Live(dest, GdiKind::ClientSurface);
    GdiSlot* source_dc = Live(source, GdiKind::MemoryDC);
    if (client == nullptr || source_dc == nullptr) return false;
    const HGDIOBJ bitmap_handle = source_dc->selected;
    GdiSlot* bitmap = Live(bitmap_handle, GdiKind::Bitmap);
    PixelData& picture = bitmap->pixels;
    PixelData& shown = client->pixels;
    if (width < picture.width || height < picture.height || picture.stride != shown.width ||
        picture.rgb.size() != shown.rgb.size())
        return false;
    // Made fills take the picture back first, unless they cover it all.
    MakePendingFills(picture.rgb.data());
    // Still traded after the fills above, so the client already shows this very picture and
    // nothing needs to move.
    if (trade.bitmap == bitmap_handle && trade.client == dest) return true;
    Reclaim();
    // Fills are looked up by buffer address, so the client's must be made before its buffer
    // changes owner.
    MakePendingFills(shown.rgb.data());
    const bool same_pair = trade.last_bitmap == bitmap_handle && trade.last_client == dest;
    const Rect changed = same_pair ? trade.changed : Rect{0, 0, shown.width, shown.height};
    // Rows beside the picture are copied from its right edge on, rows below it from changed.left.
    // For a 600x400 picture and changed {580, 390, 640, 410}, rows 390 to 399 copy columns 600 to
    // 639, and rows 400 to 409 copy 580 to 639.
    for (int row = changed.top; row < changed.bottom; ++row)
        CopyRow(picture, shown, row,
                row < picture.height ? std::max(changed.left, picture.width) : changed.left,
                changed.right);
    SurfaceWritten(picture.rgb.data(), changed.left, changed.top, changed.right - changed.left,
                   changed.bottom - changed.top);
    // Only the vectors change places; each size and stride stays with its object. The views are
    // rebuilt because they point at pixel buffers.
    std::swap(picture.rgb, shown.rgb);
    client->view = ViewOf(shown);
    source_dc->view = ViewOf(picture);
    trade = Trade{bitmap_handle, dest,           picture.rgb.data(),
                  picture.width, picture.height, bitmap_handle,
                  dest,          Rect{}};
    return true;
}

void BeforeCopy(HDC dest, const SurfaceView& to, const SurfaceView& from, int x, int y, int width,
                int height, bool waiting_fill) {
    if (dest == trade.client && trade.bitmap != nullptr && Overlaps(x, y, width, height)) Reclaim();
    if (dest == trade.last_client) {
        Rect& changed = trade.changed;
        // An empty area starts at this copy's corner; growing it from {0, 0, 0, 0} would always
        // stretch it back to the origin.
        if (changed.left >= changed.right) changed = Rect{x, y, x, y};
        changed = Rect{std::min(changed.left, x), std::min(changed.top, y),
                       std::max(changed.right, x + width), std::max(changed.bottom, y + height)};
    }
    // A fill that waits has not touched the pixels yet; BeforeFillsMade deals with it when it is
    // made.
    if (trade.bitmap != nullptr &&
        (from.rgb == trade.picture || (to.rgb == trade.picture && !waiting_fill)))
        Reclaim();
}

void BeforeFillsMade(const std::uint32_t* surface) {
    if (trade.bitmap != nullptr && surface == trade.picture) Reclaim();
}

void BeforeClientErased(HDC client) {
    if (client == trade.client) Reclaim();
    // The erase is not recorded in changed, so the pair is forgotten and the next trade carries
    // over everything around the picture.
    if (client == trade.last_client) trade.last_client = nullptr;
}

void BeforeFreeing(HGDIOBJ object) {
    // A freed bitmap needs no picture back, but a freed client holds the only copy, so there the
    // bitmap must reclaim it first.
    if (object == trade.bitmap) trade.bitmap = nullptr;
    if (object == trade.client) Reclaim();
    if (object == trade.last_bitmap || object == trade.last_client) {
        trade.last_bitmap = nullptr;
        trade.last_client = nullptr;
    }
}
