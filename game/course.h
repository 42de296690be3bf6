// The fixed maze the ball climbs. Screen-fixed features are in playfield pixels; scrolling
// features have a fixed x and an offset d, drawn at y = scroll_offset + d.
#pragma once

#include <cstdint>

constexpr int32_t PLAYFIELD_WIDTH = 460;
constexpr int32_t PLAYFIELD_HEIGHT = 660;

// The course has fully scrolled in once scroll_offset reaches this.
constexpr int32_t SCROLL_END = 1000;

// Where a run puts the ball's centre.
constexpr int32_t BALL_START_X = 40;
constexpr int32_t BALL_START_Y = 620;

// Black floor under everything, 14 rows of 10 tiles from (0, 0).
constexpr int32_t FLOOR_TILE_SIZE = 50;
constexpr int32_t FLOOR_ROWS = 14;
constexpr int32_t FLOOR_COLUMNS = 10;

// Side walls, bottom wall and goal row are all runs of 33 wall tiles.
constexpr int32_t WALL_TILE_SIZE = 20;
constexpr int32_t WALL_TILE_COUNT = 33;
constexpr int32_t LEFT_WALL_X = 0;
constexpr int32_t RIGHT_WALL_X = PLAYFIELD_WIDTH - WALL_TILE_SIZE;
constexpr int32_t LEFT_WALL_END = LEFT_WALL_X + WALL_TILE_SIZE;

// The bottom wall leaves the entrance gap between the left wall and x 80.
constexpr int32_t BOTTOM_WALL_OFFSET = 640;
constexpr int32_t BOTTOM_WALL_X = 80;

// The goal row leaves out tiles 8 to 12: the goal mouth.
constexpr int32_t GOAL_ROW_OFFSET = -1000;
constexpr int32_t GOAL_ROW_X = LEFT_WALL_END;
constexpr int32_t GOAL_MOUTH_FIRST_TILE = 8;
constexpr int32_t GOAL_MOUTH_LAST_TILE = 12;
constexpr int32_t GOAL_MOUTH_X = GOAL_ROW_X + WALL_TILE_SIZE * GOAL_MOUTH_FIRST_TILE;
constexpr int32_t GOAL_MOUTH_END = GOAL_ROW_X + WALL_TILE_SIZE * (GOAL_MOUTH_LAST_TILE + 1);

// Nine rows of twelve blocks; odd rows hug the left wall, even rows the right.
constexpr int32_t BLOCK_TILE_SIZE = 30;
constexpr int BLOCK_ROW_COUNT = 9;
constexpr int BLOCK_ROW_TILES = 12;
constexpr int32_t BLOCK_ROW_LENGTH = BLOCK_ROW_TILES * BLOCK_TILE_SIZE;
constexpr int32_t ODD_ROW_X = LEFT_WALL_END;
constexpr int32_t EVEN_ROW_X = RIGHT_WALL_X - BLOCK_ROW_LENGTH;

struct BlockRow {
    int32_t offset;  // top edge, relative to scroll_offset
    int32_t x;       // left edge of the first tile
};

constexpr BlockRow BLOCK_ROWS[BLOCK_ROW_COUNT] = {
    {-40, ODD_ROW_X},   {-150, EVEN_ROW_X}, {-260, ODD_ROW_X},
    {-370, EVEN_ROW_X}, {-480, ODD_ROW_X},  {-590, EVEN_ROW_X},
    {-700, ODD_ROW_X},  {-810, EVEN_ROW_X}, {-920, ODD_ROW_X},
};
