// The one record of everything the game knows, and the twelve moving blocks.
#pragma once

#include <cstdint>

#include "game/course.h"

// Direction codes of an obstacle axis.
enum : int32_t { DIR_FORWARD = 1, DIR_BACK = 2 };

struct Obstacle {
    int32_t x;      // left edge, playfield pixels
    int32_t y;      // top edge as an offset from scroll_offset
    int32_t x_dir;  // 1 right, 2 left; 0 where unused
    int32_t y_dir;  // 1 down, 2 up; 0 where unused
};

constexpr int OBSTACLE_COUNT = 12;

// The speed divisors of menu levels 1 to 3.
constexpr int LEVEL_COUNT = 3;
constexpr int32_t LEVEL_DIVISORS[LEVEL_COUNT] = {3, 2, 1};

struct GameState {
    int32_t game_started = 0;
    int32_t ball_alive = 1;
    int32_t ball_x = BALL_START_X;
    int32_t ball_y = BALL_START_Y;
    int32_t speed_divisor = LEVEL_DIVISORS[0];
    int32_t fast_scroll = 0;
    int32_t drift_mode = 0;
    int32_t app_active = 0;
    int32_t crashed = 0;
    int32_t crash_ticks = 0;
    int32_t explosion_stage = 0;
    int32_t goal_reached = 0;
    int32_t scroll_offset = 0;
    int32_t scroll_counter = 0;
    int32_t time_limit = 0;
    int32_t time_elapsed = 0;
    int32_t time_digits[4] = {0, 0, 0, 0};  // units first
    Obstacle obstacles[OBSTACLE_COUNT] = {};
};

// The process-wide instance; every window-procedure branch works on it directly.
extern GameState game;

// Puts the twelve obstacles at their start table.
void ResetObstacles();

// Vertical offset of obstacle `index`: fixed for the sliders, the current y for the rest.
int32_t ObstacleOffset(int index);
