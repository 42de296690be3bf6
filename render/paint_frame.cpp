// One frame: the panel straight onto the window, the playfield composed in the back buffer and
// shown with one copy, with the paint-time rules at their places in between.
#include "game/course.h"
#include "game/game.h"
#include "render/drawing_surfaces.h"
#include "render/render.h"

namespace {

constexpr int PANEL_CAPTION_X = 485;
constexpr int LEVEL_CAPTION_Y = 50;
constexpr int TIME_CAPTION_Y = 82;
// Every caption's glyphs lie within this rectangle; a narrower bitmap leaves the rest of it as
// it was, since a copy never reaches beyond its source.
constexpr int CAPTION_WIDTH = 70;
constexpr int CAPTION_HEIGHT = 15;
constexpr int DIGIT_UNITS_X = 532;
constexpr int DIGIT_Y = 100;
constexpr int DIGIT_WIDTH = 16;
constexpr int DIGIT_HEIGHT = 27;
constexpr int DIGIT_POSITIONS = 4;
constexpr int BALL_SIZE = 15;
constexpr int EXPLOSION_SIZE = 30;
constexpr int BANNER_X = 150;
constexpr int BANNER_Y = 50;
constexpr int BANNER_WIDTH = 180;
constexpr int BANNER_HEIGHT = 30;

bool frames_composed = true;

HDC LevelCaptionDC(int32_t speed_divisor) {
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        if (LEVEL_DIVISORS[level] == speed_divisor) return surfaces.level_label_dc[level];
    }
    return nullptr;
}

// Tiles that miss the back buffer entirely would be clipped away whole; skipping them keeps
// the picture and saves the calls.
void CopyTile(int x, int y, int size) {
    if (x >= PLAYFIELD_WIDTH || x + size <= 0 || y >= PLAYFIELD_HEIGHT || y + size <= 0) return;
    BitBlt(surfaces.back_dc, x, y, size, size, surfaces.sprite_dc, 0, 0, SRCCOPY);
}

// The mask clears the sprite's pixels from the background, then the sprite is ORed in.
void DrawMasked(int mask_slot, int sprite_slot, int x, int y, int width, int height) {
    if (!frames_composed) return;
    SelectObject(surfaces.mask_dc, surfaces.bitmaps[mask_slot]);
    BitBlt(surfaces.back_dc, x, y, width, height, surfaces.mask_dc, 0, 0, SRCAND);
    SelectObject(surfaces.sprite_dc, surfaces.bitmaps[sprite_slot]);
    BitBlt(surfaces.back_dc, x, y, width, height, surfaces.sprite_dc, 0, 0, SRCPAINT);
}

void DrawPanel(HDC window_dc) {
    HDC level_caption = LevelCaptionDC(game.speed_divisor);
    if (level_caption != nullptr && frames_composed)
        BitBlt(window_dc, PANEL_CAPTION_X, LEVEL_CAPTION_Y, CAPTION_WIDTH, CAPTION_HEIGHT,
               level_caption, 0, 0, SRCCOPY);
    ApplyTimeBudget();
    if (frames_composed)
        BitBlt(window_dc, PANEL_CAPTION_X, TIME_CAPTION_Y, CAPTION_WIDTH, CAPTION_HEIGHT,
               surfaces.time_label_dc, 0, 0, SRCCOPY);
    AdvanceClock();
    for (int position = 0; position < DIGIT_POSITIONS; ++position) {
        int32_t digit = ComputeTimeDigit(position);
        // A digit of a negative remaining time has no picture: that position keeps what it showed.
        if (frames_composed && game.ball_alive == 1 && digit >= 0 && digit < DIGIT_COUNT)
            BitBlt(window_dc, DIGIT_UNITS_X - DIGIT_WIDTH * position, DIGIT_Y, DIGIT_WIDTH,
                   DIGIT_HEIGHT, surfaces.digit_dc[digit], 0, 0, SRCCOPY);
    }
    ApplyTimeOut();
}

void DrawCourse() {
    const int32_t s = game.scroll_offset;
    SelectObject(surfaces.sprite_dc, surfaces.bitmaps[SLOT_FLOOR]);
    for (int i = 0; i < FLOOR_ROWS; ++i)
        for (int j = 0; j < FLOOR_COLUMNS; ++j)
            CopyTile(FLOOR_TILE_SIZE * j, FLOOR_TILE_SIZE * i, FLOOR_TILE_SIZE);

    SelectObject(surfaces.sprite_dc, surfaces.bitmaps[SLOT_WALL]);
    for (int k = 0; k < WALL_TILE_COUNT; ++k) {
        CopyTile(BOTTOM_WALL_X + WALL_TILE_SIZE * k, s + BOTTOM_WALL_OFFSET, WALL_TILE_SIZE);
        CopyTile(LEFT_WALL_X, WALL_TILE_SIZE * k, WALL_TILE_SIZE);
        CopyTile(RIGHT_WALL_X, WALL_TILE_SIZE * k, WALL_TILE_SIZE);
        if (k < GOAL_MOUTH_FIRST_TILE || k > GOAL_MOUTH_LAST_TILE)
            CopyTile(GOAL_ROW_X + WALL_TILE_SIZE * k, s + GOAL_ROW_OFFSET, WALL_TILE_SIZE);
    }

    SelectObject(surfaces.sprite_dc, surfaces.bitmaps[SLOT_BLOCK]);
    for (int i = 0; i < BLOCK_ROW_TILES; ++i)
        for (const BlockRow& row : BLOCK_ROWS)
            CopyTile(row.x + BLOCK_TILE_SIZE * i, s + row.offset, BLOCK_TILE_SIZE);

    // The block tile is still selected: the obstacles are block tiles too.
    for (int k = 0; k < OBSTACLE_COUNT; ++k)
        CopyTile(game.obstacles[k].x, s + ObstacleOffset(k), BLOCK_TILE_SIZE);
}

void DrawSprites() {
    const int32_t ball_x = game.ball_x;
    const int32_t ball_y = game.ball_y;
    const int explosion_x = ball_x - EXPLOSION_SIZE / 2;
    const int explosion_y = ball_y - EXPLOSION_SIZE / 2;
    if (game.ball_alive == 1 && game.goal_reached == 0)
        DrawMasked(SLOT_BALL_MASK, SLOT_BALL, ball_x - BALL_SIZE / 2, ball_y - BALL_SIZE / 2,
                   BALL_SIZE, BALL_SIZE);
    if (BeginSmallExplosion())
        DrawMasked(SLOT_SMALL_EXPLOSION_MASK, SLOT_SMALL_EXPLOSION, explosion_x, explosion_y,
                   EXPLOSION_SIZE, EXPLOSION_SIZE);
    if (BeginBigExplosion())
        DrawMasked(SLOT_BIG_EXPLOSION_MASK, SLOT_BIG_EXPLOSION, explosion_x, explosion_y,
                   EXPLOSION_SIZE, EXPLOSION_SIZE);
    if (game.game_started == 0)
        DrawMasked(SLOT_START_BANNER_MASK, SLOT_START_BANNER, BANNER_X, BANNER_Y, BANNER_WIDTH,
                   BANNER_HEIGHT);
    if (StageClearPending()) {
        // The clear banner is five rows shorter than its rectangle: those rows keep the course.
        DrawMasked(SLOT_CLEAR_BANNER_MASK, SLOT_CLEAR_BANNER, BANNER_X, BANNER_Y, BANNER_WIDTH,
                   BANNER_HEIGHT);
        ApplyStageClear();
    }
}

}  // namespace

void PaintFrame(HWND window) {
    PAINTSTRUCT paint;
    HDC window_dc = BeginPaint(window, &paint);
    // Without its pictures the program is already on its way out.
    if (surfaces.back_dc != nullptr) {
        DrawPanel(window_dc);
        if (frames_composed) DrawCourse();
        DrawSprites();
        if (frames_composed)
            BitBlt(window_dc, 0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT, surfaces.back_dc, 0, 0,
                   SRCCOPY);
    }
    EndPaint(window, &paint);
}

void SetFramesComposed(bool composed) {
    frames_composed = composed;
}
