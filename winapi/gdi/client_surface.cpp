// The window's client area as a device context with its own 32-bit pixels.
#include "winapi/gdi/client_surface.h"

#include "winapi/gdi/gdi_objects.h"
#include "winapi/gdi/pending_fills.h"
#include "winapi/gdi/row_operations.h"
#include "winapi/gdi/surface_size.h"
#include "winapi/gdi/traded_buffers.h"

HDC CreateClientSurface(int width, int height) {
    if (!SurfaceSizeFits("CreateClientSurface", width, height)) return nullptr;
    // White is only noted as the unwritten colour here; the words themselves are filled before the
    // first copy or read.
    return static_cast<HDC>(
        AddGdiObject(GdiKind::ClientSurface, SolidPixels(width, height, 0x00FFFFFF)));
}

void DestroyClientSurface(HDC surface) {
    // FreeGdiObject does not check its handle, so the lookup comes first and reports a stale or
    // wrong one.
    if (FindGdiObject(surface, GdiKind::ClientSurface, "DestroyClientSurface") != nullptr)
        FreeGdiObject(surface);
}

void FillClientSurface(HDC surface, std::uint32_t rgb) {
    GdiSlot* slot = FindGdiObject(surface, GdiKind::ClientSurface, "FillClientSurface");
    if (slot == nullptr) return;
    BeforeClientErased(surface);
    MakePendingFills(slot->pixels.rgb.data());
    // Drops a colour still waiting from creation; otherwise the next copy or read would write it
    // over this fill.
    slot->pixels.unwritten_colour = MIXED_ROW;
    // The surface has no gaps between rows, so it is filled as one long row. The mask keeps the
    // top byte zero, as surface words require.
    FillRow(slot->pixels.rgb.data(), rgb & 0x00FFFFFF, static_cast<int>(slot->pixels.rgb.size()));
    ForgetSurface(slot->pixels.rgb.data());
}

const std::uint32_t* ClientSurfacePixels(HDC surface, int* width, int* height) {
    GdiSlot* slot = FindGdiObject(surface, GdiKind::ClientSurface, "ClientSurfacePixels");
    if (slot == nullptr) {
        *width = 0;
        *height = 0;
        return nullptr;
    }
    // The creation colour goes in before the waiting fills, which were drawn on top of it.
    WriteUnwrittenColours({slot});
    MakePendingFills(slot->pixels.rgb.data());
    *width = slot->pixels.width;
    *height = slot->pixels.height;
    return slot->pixels.rgb.data();
}
