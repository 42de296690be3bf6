// The table behind every GDI handle we hand out. A handle is a slot number with the slot's
// generation, never a pointer, so a stale or made-up handle is caught before anything is touched.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "winapi/face/winapi.h"
#include "winapi/gdi/pixel_memory.h"

enum class GdiKind : std::uint8_t { Free, MemoryDC, ClientSurface, Bitmap };

using PixelWords = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// Not a 0x00RRGGBB value, so no row of one colour is mistaken for it.
constexpr std::uint32_t MIXED_ROW = 0xFF000000;

// Pixels of a bitmap or of a client surface, rows top first.
struct PixelData {
    int width = 0;
    int height = 0;
    int bits = 32;   // the format it was made in: 32, or 4 for a section
    int stride = 0;  // words from row to row in rgb when more than width
    PixelWords rgb;  // 0x00RRGGBB: what copies read and write
    // Bits 4 only. The section's own indices, high nibble first, (width + 1) / 2 bytes a row,
    // and its palette; rgb and row_colour are made from them by ConvertSection.
    std::vector<std::uint8_t> indices;
    std::uint32_t palette[16] = {};
    std::vector<std::uint32_t> row_colour;  // each row's one colour, or MIXED_ROW
    std::uint32_t colour = 0;               // the one colour of every pixel, or MIXED_ROW
    // Not MIXED_ROW: the colour of every pixel, which rgb (zeroed as allocated) does not hold
    // yet; WriteUnwrittenColours puts it there before the first copy to or from it.
    std::uint32_t unwritten_colour = MIXED_ROW;
};

// Makes rgb, row_colour and colour of a 4-bit section from its indices and palette. Whatever
// changes a section's indices calls it before the next copy.
void ConvertSection(PixelData* pixels);

// A 32-bit picture of one colour, nothing written yet: black is the zeroed memory, another colour
// waits in unwritten_colour, which only a client surface may do (bitmaps are made black).
PixelData SolidPixels(int width, int height, std::uint32_t rgb);

// What a copy needs of the picture a device context holds, kept in the context so that a copy
// looks nothing up. Pixel buffers never move while their object lives, so it stays true until
// another bitmap is selected.
struct SurfaceView {
    std::uint32_t* rgb = nullptr;               // rows are stride words apart
    const std::uint32_t* row_colour = nullptr;  // nullptr when rows may change (32 bits)
    std::uint32_t colour = MIXED_ROW;           // a section of one colour: that colour
    int width = 0;
    int height = 0;
    int bits = 32;
    int stride = 0;
};

SurfaceView ViewOf(PixelData& pixels);

struct GdiSlot {
    GdiKind kind = GdiKind::Free;
    std::uint32_t generation = 1;
    PixelData pixels;            // Bitmap and ClientSurface
    HGDIOBJ selected = nullptr;  // MemoryDC: the bitmap it holds; Bitmap: the DC that holds it
    SurfaceView view;            // MemoryDC and ClientSurface: the picture copies use
};

HGDIOBJ AddGdiObject(GdiKind kind, PixelData pixels);
void FreeGdiObject(HGDIOBJ handle);
// The live slot of that kind, or nullptr after reporting why (counted as a misuse).
GdiSlot* FindGdiObject(HGDIOBJ handle, GdiKind kind, const char* call);
// Either kind of device context.
GdiSlot* FindGdiDC(HGDIOBJ handle, const char* call);
// What a slot is, without reporting: for calls that accept several kinds.
GdiKind GdiObjectKind(HGDIOBJ handle);
// A client surface's colour from its making, written before anything reads or draws on it.
void WriteUnwrittenColour(PixelData& pixels);
// Every copy asks, and almost never needs it: the test stays with the caller.
inline void WriteUnwrittenColours(std::initializer_list<GdiSlot*> slots) {
    for (GdiSlot* slot : slots)
        if (slot->pixels.unwritten_colour != MIXED_ROW) WriteUnwrittenColour(slot->pixels);
}
// The 1x1 bitmap that a new memory DC holds until something else is selected.
HGDIOBJ DefaultBitmap();
void ReportGdiMisuse(const char* call, const char* what, HGDIOBJ handle);
