// A bitmap made compatible with a client surface lives in a buffer of the client's shape, so
// that a copy of all of it to the client's origin can trade buffers with the client instead of
// copying: the client then holds the bitmap's picture, and the bitmap takes it back only if
// something needs it before it is drawn over whole (the next frame's floor). Only what the
// client changed beside the bitmap's rectangle since the last trade is carried over.
#pragma once

#include <cstdint>

#include "winapi/gdi/gdi_objects.h"

// The pixels of a new bitmap compatible with dc.
PixelData CompatiblePixels(HDC dc, int width, int height);
// A copy of the source's whole picture to (0, 0) of a client surface, made by trading buffers
// when it can be; false when it must be copied.
bool TradeBuffersAtOrigin(HDC dest, HDC source, int width, int height);
// Every copy asks; only one from and to the origins can trade, which is told without a call.
inline bool TradeBuffers(HDC dest, HDC source, int x, int y, int width, int height, int source_x,
                         int source_y) {
    return (x | y | source_x | source_y) == 0 && TradeBuffersAtOrigin(dest, source, width, height);
}
// Before a copy of that rectangle onto dest that reads from source: the traded bitmap takes its
// picture back if the copy reads it, writes it (other than a fill that waits) or writes the
// client where that picture is.
void BeforeCopy(HDC dest, const SurfaceView& to, const SurfaceView& from, int x, int y, int width,
                int height, bool waiting_fill);
// Before the waiting fills of a surface are made.
void BeforeFillsMade(const std::uint32_t* surface);
// Before a client surface is erased, or any object freed.
void BeforeClientErased(HDC client);
void BeforeFreeing(HGDIOBJ object);
