// The window's GDI handles: the back buffer, the sprite and mask surfaces, the panel surfaces
// and the 27 bitmaps, alive from window creation to its destruction.
#pragma once

#include "game/game_state.h"
#include "game/platform_calls.h"

constexpr int BITMAP_COUNT = 27;
constexpr int DIGIT_COUNT = 10;

// Slots of DrawingSurfaces::bitmaps, in load order.
enum BitmapSlot : int {
    SLOT_FLOOR = 0,
    SLOT_BLOCK = 1,
    SLOT_WALL = 2,
    SLOT_BALL = 3,
    SLOT_BALL_MASK = 4,
    SLOT_BIG_EXPLOSION = 5,
    SLOT_BIG_EXPLOSION_MASK = 6,
    SLOT_SMALL_EXPLOSION = 7,
    SLOT_SMALL_EXPLOSION_MASK = 8,
    SLOT_START_BANNER = 9,
    SLOT_START_BANNER_MASK = 10,
    SLOT_CLEAR_BANNER = 11,
    SLOT_CLEAR_BANNER_MASK = 12,
    SLOT_DIGIT_0 = 13,
    SLOT_TIME_LABEL = 23,
    SLOT_LEVEL_1_LABEL = 24,
};

// Slots 0 and 1 are resources 101 and 102; the rest follow from 105, after the menu's 104.
constexpr int BitmapResourceId(int slot) {
    return slot < 2 ? 101 + slot : 103 + slot;
}

struct DrawingSurfaces {
    HDC back_dc;
    HBITMAP back_bitmap;
    HDC sprite_dc;
    HDC mask_dc;
    HDC time_label_dc;
    HDC level_label_dc[LEVEL_COUNT];
    HDC digit_dc[DIGIT_COUNT];
    HBITMAP bitmaps[BITMAP_COUNT];
};

// Empty before LoadAssets and after ReleaseAssets, and when a bitmap failed to load.
extern DrawingSurfaces surfaces;
