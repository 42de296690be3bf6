// Memory device contexts and the bitmaps selected into them.
#include "winapi/gdi/gdi_objects.h"
#include "winapi/gdi/surface_size.h"
#include "winapi/gdi/traded_buffers.h"

HDC CreateCompatibleDC(HDC dc) {
    // Null means the display; every surface here has the display's format anyway.
    if (dc != nullptr && FindGdiDC(dc, "CreateCompatibleDC") == nullptr) return nullptr;
    return static_cast<HDC>(AddGdiObject(GdiKind::MemoryDC, PixelData{}));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (FindGdiDC(dc, "CreateCompatibleBitmap") == nullptr) return nullptr;
    // The size is checked before any pixels are made for it.
    if (!SurfaceSizeFits("CreateCompatibleBitmap", width, height)) return nullptr;
    return static_cast<HBITMAP>(AddGdiObject(GdiKind::Bitmap, CompatiblePixels(dc, width, height)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    // Only a memory DC can take a bitmap; a client surface's handle is of another kind and fails
    // here.
    GdiSlot* dc_slot = FindGdiObject(dc, GdiKind::MemoryDC, "SelectObject");
    if (dc_slot == nullptr) return nullptr;
    GdiSlot* bitmap = FindGdiObject(object, GdiKind::Bitmap, "SelectObject");
    if (bitmap == nullptr) return nullptr;
    HGDIOBJ previous = dc_slot->selected;
    // Selecting the held bitmap again must end here, since its selected field already names this
    // DC and the next test would refuse it.
    if (previous == object) return previous;
    if (object != DefaultBitmap() && bitmap->selected != nullptr) {
        ReportGdiMisuse("SelectObject", "a bitmap already selected into another device context",
                        object);
        return nullptr;
    }
    // All refusals come before this point, so a failed call leaves both the DC and the bitmaps as
    // they were. The default bitmap can sit in many DCs at once, so its selected field is left
    // alone.
    if (previous != DefaultBitmap())
        FindGdiObject(previous, GdiKind::Bitmap, "SelectObject")->selected = nullptr;
    if (object != DefaultBitmap()) bitmap->selected = dc;
    dc_slot->selected = object;
    // Copies draw through the view, so it has to change together with selected.
    dc_slot->view = ViewOf(bitmap->pixels);
    return previous;
}

BOOL DeleteDC(HDC dc) {
    GdiSlot* slot = FindGdiObject(dc, GdiKind::MemoryDC, "DeleteDC");
    if (slot == nullptr) return FALSE;
    // The bitmap it held is free to be selected elsewhere or deleted.
    if (slot->selected != DefaultBitmap())
        FindGdiObject(slot->selected, GdiKind::Bitmap, "DeleteDC")->selected = nullptr;
    // Freed last: a bitmap still naming this DC would be refused by both SelectObject and
    // DeleteObject.
    FreeGdiObject(dc);
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiSlot* bitmap = FindGdiObject(object, GdiKind::Bitmap, "DeleteObject");
    if (bitmap == nullptr) return FALSE;
    if (object == DefaultBitmap()) return TRUE;  // a stock object outlives every caller
    // Freeing it now would leave the DC's view pointing at released pixels. The caller first
    // selects another bitmap, such as the one SelectObject returned, or deletes the DC; after that
    // the same call succeeds.
    if (bitmap->selected != nullptr) {
        ReportGdiMisuse("DeleteObject", "a bitmap still selected into a device context", object);
        return FALSE;
    }
    FreeGdiObject(object);
    return TRUE;
}
