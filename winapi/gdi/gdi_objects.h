// The table behind every GDI handle we hand out. A handle is a slot number with the slot's
// generation, never a pointer, so a stale or made-up handle is caught before anything is touched.
#pragma once

#include <cstdint>
#include <vector>

#include "winapi/winapi.h"

enum class GdiKind : std::uint8_t { Free, MemoryDC, ClientSurface, Bitmap };

// Pixels of a bitmap or of a client surface, rows top first.
struct PixelData {
    int width = 0;
    int height = 0;
    int bits = 32;                        // 32: 0x00RRGGBB words; 4: packed palette indices
    std::vector<std::uint32_t> rgb;       // bits 32
    std::vector<std::uint8_t> indices;    // bits 4, high nibble first, (width + 1) / 2 bytes a row
    std::uint32_t palette[16] = {};       // bits 4, 0x00RRGGBB
    std::vector<std::uint64_t> pair_rgb;  // bits 4: both pixels of each byte value, left one low
};

// A 32-bit picture of one colour.
PixelData SolidPixels(int width, int height, std::uint32_t rgb);

struct GdiSlot {
    GdiKind kind = GdiKind::Free;
    std::uint32_t generation = 1;
    PixelData pixels;            // Bitmap and ClientSurface
    HGDIOBJ selected = nullptr;  // MemoryDC: the bitmap it holds; Bitmap: the DC that holds it
};

HGDIOBJ AddGdiObject(GdiKind kind, PixelData pixels);
void FreeGdiObject(HGDIOBJ handle);
// The live slot of that kind, or nullptr after reporting why (counted as a misuse).
GdiSlot* FindGdiObject(HGDIOBJ handle, GdiKind kind, const char* call);
// Either kind of device context.
GdiSlot* FindGdiDC(HGDIOBJ handle, const char* call);
// What a slot is, without reporting: for calls that accept several kinds.
GdiKind GdiObjectKind(HGDIOBJ handle);
// The 1x1 bitmap that a new memory DC holds until something else is selected.
HGDIOBJ DefaultBitmap();
// The pixels a device context draws on or reads from.
PixelData* DCPixels(GdiSlot* dc);
void ReportGdiMisuse(const char* call, const char* what, HGDIOBJ handle);
