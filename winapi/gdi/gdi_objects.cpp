#include "winapi/gdi/gdi_objects.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "winapi/gdi/gdi_counts.h"
#include "winapi/gdi/pending_fills.h"
#include "winapi/gdi/row_operations.h"
#include "winapi/gdi/traded_buffers.h"

namespace {

std::vector<GdiSlot> slots;
std::vector<std::uint32_t> free_slots;
int live_memory_dcs = 0;
int live_bitmaps = 0;
int misuses = 0;

// A handle packs the slot number (plus one) in its low half and the generation in its high
// half: 32 bits each on 64-bit machines, 16 each where pointers are 32 bits (wasm32, i686).
constexpr unsigned HALF_BITS = sizeof(std::uintptr_t) * 4;
constexpr std::uintptr_t HALF_MASK = (std::uintptr_t{1} << HALF_BITS) - 1;
// The table grows by moving its slots, which hands each pixel buffer over where it lies: the
// views that device contexts keep stay true.
static_assert(std::is_nothrow_move_constructible_v<GdiSlot>, "slots must move, not copy");

HGDIOBJ MakeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t value = (std::uintptr_t{generation} << HALF_BITS) | (std::uintptr_t{index} + 1);
    return reinterpret_cast<HGDIOBJ>(value);
}

void CountLive(GdiKind kind, int change) {
    if (kind == GdiKind::MemoryDC) live_memory_dcs += change;
    if (kind == GdiKind::Bitmap) live_bitmaps += change;
}

const char* KindName(GdiKind kind) {
    switch (kind) {
        case GdiKind::MemoryDC:
            return "memory device context";
        case GdiKind::ClientSurface:
            return "client surface";
        case GdiKind::Bitmap:
            return "bitmap";
        case GdiKind::Free:
            break;
    }
    return "object";
}

// The slot a handle names, whatever its state; nullptr when it never named one.
GdiSlot* SlotOf(HGDIOBJ handle, bool* stale) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    std::uintptr_t index = (value & HALF_MASK) - 1;
    auto generation = static_cast<std::uint32_t>(value >> HALF_BITS);
    *stale = false;
    if (handle == nullptr || index >= slots.size()) return nullptr;
    GdiSlot& slot = slots[index];
    if (generation >= slot.generation) return generation == slot.generation ? &slot : nullptr;
    *stale = true;
    return &slot;
}

constexpr unsigned KindBit(GdiKind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// Why a handle names no live slot of the kinds wanted, told once it is known that it does not.
[[gnu::cold, gnu::noinline]] GdiSlot* ReportNotLive(HGDIOBJ handle, unsigned kinds,
                                                    const char* wanted, const char* call) {
    bool stale = false;
    GdiSlot* slot = SlotOf(handle, &stale);
    if (stale) {
        ReportGdiMisuse(call, "an object that was already freed", handle);
        return nullptr;
    }
    if (slot == nullptr || slot->kind == GdiKind::Free) {
        ReportGdiMisuse(call, handle == nullptr ? "a null handle" : "a handle it never gave out",
                        handle);
        return nullptr;
    }
    if ((KindBit(slot->kind) & kinds) == 0) {
        std::fprintf(stderr, "gdi: %s: handle %p is a %s, not a %s\n", call, handle,
                     KindName(slot->kind), wanted);
        ++misuses;
    }
    return nullptr;
}

// Every copy looks up two handles: the live ones are found without the checks that tell why not.
GdiSlot* FindLive(HGDIOBJ handle, unsigned kinds, const char* wanted, const char* call) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t index = (value & HALF_MASK) - 1;
    if (index < slots.size()) {
        GdiSlot& slot = slots[index];
        if (slot.generation == value >> HALF_BITS && (KindBit(slot.kind) & kinds) != 0)
            return &slot;
    }
    return ReportNotLive(handle, kinds, wanted, call);
}

}  // namespace

PixelData SolidPixels(int width, int height, std::uint32_t rgb) {
    PixelData pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(static_cast<std::size_t>(width) * height);
    if (rgb != 0) pixels.unwritten_colour = rgb;
    return pixels;
}

void WriteUnwrittenColour(PixelData& pixels) {
    FillRow(pixels.rgb.data(), pixels.unwritten_colour, static_cast<int>(pixels.rgb.size()));
    pixels.unwritten_colour = MIXED_ROW;
}

SurfaceView ViewOf(PixelData& pixels) {
    const bool section = pixels.bits == 4;
    return SurfaceView{pixels.rgb.data(),
                       section ? pixels.row_colour.data() : nullptr,
                       section ? pixels.colour : MIXED_ROW,
                       pixels.width,
                       pixels.height,
                       pixels.bits,
                       pixels.stride > pixels.width ? pixels.stride : pixels.width};
}

HGDIOBJ AddGdiObject(GdiKind kind, PixelData pixels) {
    HGDIOBJ default_bitmap = DefaultBitmap();
    std::uint32_t index;
    if (free_slots.empty()) {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    } else {
        index = free_slots.back();
        free_slots.pop_back();
    }
    GdiSlot& slot = slots[index];
    slot.kind = kind;
    slot.pixels = std::move(pixels);
    slot.selected = kind == GdiKind::MemoryDC ? default_bitmap : nullptr;
    if (kind == GdiKind::MemoryDC) slot.view = ViewOf(slots[0].pixels);
    if (kind == GdiKind::ClientSurface) slot.view = ViewOf(slot.pixels);
    CountLive(kind, +1);
    return MakeHandle(index, slot.generation);
}

void FreeGdiObject(HGDIOBJ handle) {
    bool stale = false;
    GdiSlot* slot = SlotOf(handle, &stale);
    CountLive(slot->kind, -1);
    BeforeFreeing(handle);
    MakePendingFills(slot->pixels.rgb.data());
    ForgetSurface(slot->pixels.rgb.data());
    slot->kind = GdiKind::Free;
    slot->pixels = PixelData{};
    slot->selected = nullptr;
    slot->view = SurfaceView{};
    // Wraps within its half of a handle, past 0, which no handle carries.
    slot->generation = static_cast<std::uint32_t>(slot->generation % HALF_MASK + 1);
    free_slots.push_back(static_cast<std::uint32_t>(slot - slots.data()));
}

GdiSlot* FindGdiObject(HGDIOBJ handle, GdiKind kind, const char* call) {
    return FindLive(handle, KindBit(kind), KindName(kind), call);
}

GdiSlot* FindGdiDC(HGDIOBJ handle, const char* call) {
    return FindLive(handle, KindBit(GdiKind::MemoryDC) | KindBit(GdiKind::ClientSurface),
                    "device context", call);
}

GdiKind GdiObjectKind(HGDIOBJ handle) {
    bool stale = false;
    GdiSlot* slot = SlotOf(handle, &stale);
    return slot == nullptr || stale ? GdiKind::Free : slot->kind;
}

HGDIOBJ DefaultBitmap() {
    // Slot 0, made on first use; it is never freed and not counted as a live bitmap.
    if (slots.empty()) {
        slots.emplace_back();
        slots[0].kind = GdiKind::Bitmap;
        slots[0].pixels = SolidPixels(1, 1, 0);
    }
    return MakeHandle(0, slots[0].generation);
}

void ReportGdiMisuse(const char* call, const char* what, HGDIOBJ handle) {
    std::fprintf(stderr, "gdi: %s: handle %p is %s\n", call, handle, what);
    ++misuses;
}

int LiveMemoryDCs() {
    return live_memory_dcs;
}
int LiveBitmaps() {
    return live_bitmaps;
}
int GdiMisuses() {
    return misuses;
}
