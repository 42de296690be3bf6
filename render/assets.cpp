#include "game/course.h"
#include "game/game_state.h"
#include "render/drawing_surfaces.h"
#include "render/render.h"

DrawingSurfaces surfaces = {};

namespace {

bool AllBitmapsLoaded() {
    for (HBITMAP bitmap : surfaces.bitmaps)
        if (bitmap == nullptr) return false;
    return true;
}

void DeleteLoadedBitmaps() {
    for (HBITMAP& bitmap : surfaces.bitmaps) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

HDC CreatePanelDC(HDC window_dc, int slot) {
    HDC dc = CreateCompatibleDC(window_dc);
    SelectObject(dc, surfaces.bitmaps[slot]);
    return dc;
}

}  // namespace

void LoadAssets(HWND window, HINSTANCE instance) {
    for (int slot = 0; slot < BITMAP_COUNT; ++slot)
        surfaces.bitmaps[slot] =
            static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(BitmapResourceId(slot)),
                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // The game can't run without its pictures: the loader has said which one is broken, and
    // the program ends with status 1 before the first tick.
    if (!AllBitmapsLoaded()) {
        DeleteLoadedBitmaps();
        PostQuitMessage(1);
        return;
    }
    ResetObstacles();
    HDC window_dc = GetDC(window);
    surfaces.back_dc = CreateCompatibleDC(window_dc);
    // Compatible with the window, not with back_dc, whose own picture is monochrome.
    surfaces.back_bitmap = CreateCompatibleBitmap(window_dc, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
    SelectObject(surfaces.back_dc, surfaces.back_bitmap);
    surfaces.sprite_dc = CreateCompatibleDC(window_dc);
    surfaces.mask_dc = CreateCompatibleDC(window_dc);
    surfaces.time_label_dc = CreatePanelDC(window_dc, SLOT_TIME_LABEL);
    for (int level = 0; level < LEVEL_COUNT; ++level)
        surfaces.level_label_dc[level] = CreatePanelDC(window_dc, SLOT_LEVEL_1_LABEL + level);
    for (int digit = 0; digit < DIGIT_COUNT; ++digit)
        surfaces.digit_dc[digit] = CreatePanelDC(window_dc, SLOT_DIGIT_0 + digit);
    ReleaseDC(window, window_dc);
}

void ReleaseAssets() {
    // Contexts first, so no bitmap is still selected when it is deleted.
    if (surfaces.back_dc != nullptr) {
        DeleteDC(surfaces.back_dc);
        DeleteDC(surfaces.sprite_dc);
        DeleteDC(surfaces.mask_dc);
        DeleteDC(surfaces.time_label_dc);
        for (HDC dc : surfaces.level_label_dc)
            DeleteDC(dc);
        for (HDC dc : surfaces.digit_dc)
            DeleteDC(dc);
        DeleteObject(surfaces.back_bitmap);
    }
    DeleteLoadedBitmaps();
    surfaces = {};
    PostQuitMessage(0);
}
