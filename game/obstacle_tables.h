// The twelve moving blocks' tables: where they start, the limits they turn at and the tables
// that steer the roamers; their steps, divided by the level's divisor, are MoveObstacles'.
// Sliders are 0 to 4, bouncers 5 and 7, wrappers 6 and 8.
#pragma once

#include <cstdint>

#include "game/course.h"
#include "game/game_state.h"

constexpr int SLIDER_COUNT = 5;
constexpr int FIRST_ROAMER = 9;
constexpr int ROAMER_COUNT = OBSTACLE_COUNT - FIRST_ROAMER;

// The sliders keep these offsets; their y field is never read.
constexpr int32_t SLIDER_OFFSETS[SLIDER_COUNT] = {100, 150, -120, 300, 50};

// The roamers start in the goal mouth and go back there once past block row 4.
constexpr int32_t ROAMER_HOME_X = 221;
constexpr int32_t ROAMER_HOME_Y = -1000;

constexpr Obstacle OBSTACLE_START[OBSTACLE_COUNT] = {
    {20, SLIDER_OFFSETS[0], DIR_FORWARD, 0},
    {150, SLIDER_OFFSETS[1], DIR_BACK, 0},
    {300, SLIDER_OFFSETS[2], DIR_FORWARD, 0},
    {400, SLIDER_OFFSETS[3], DIR_BACK, 0},
    {250, SLIDER_OFFSETS[4], DIR_FORWARD, 0},
    {20, 74, DIR_FORWARD, DIR_FORWARD},
    {20, -224, 0, DIR_FORWARD},
    {80, -148, DIR_BACK, DIR_BACK},
    {150, -550, 0, DIR_FORWARD},
    {ROAMER_HOME_X, ROAMER_HOME_Y, DIR_FORWARD, DIR_BACK},
    {ROAMER_HOME_X, ROAMER_HOME_Y, DIR_FORWARD, DIR_BACK},
    {ROAMER_HOME_X, ROAMER_HOME_Y, DIR_FORWARD, DIR_BACK},
};

// An axis turns forward at or below low and back at or above high.
struct BounceLimits {
    int32_t low;
    int32_t high;
};

constexpr BounceLimits SLIDER_LIMITS[SLIDER_COUNT] = {
    {300, 390}, {200, 300}, {20, 150}, {50, 150}, {250, 310}};
constexpr BounceLimits BOUNCER_5_X = {20, 210};
constexpr BounceLimits BOUNCER_5_Y = {74, 206};
constexpr BounceLimits BOUNCER_7_X = {20, 80};
constexpr BounceLimits BOUNCER_7_Y = {-448, -292};
constexpr BounceLimits WRAPPER_6_Y = {-228, -182};
constexpr BounceLimits WRAPPER_8_Y = {-558, -512};

// The wrappers and roamers turn or jump where their square meets a side wall.
constexpr int32_t BLOCK_LEFT_LIMIT = LEFT_WALL_END;
constexpr int32_t BLOCK_RIGHT_LIMIT = RIGHT_WALL_X - BLOCK_TILE_SIZE;
constexpr int32_t WRAPPER_8_RESTART_X = 0;

// A roamer turns where its 30-pixel square meets the end, top or underside of a block row.
// Odd rows count while x <= 380 (over the row), even rows while x >= their limit.
struct Zone {
    bool at_most;  // x <= x_limit when true, x >= x_limit otherwise
    int32_t x_limit;
    int32_t y_low;  // open band: y_low < y < y_high
    int32_t y_high;
};

constexpr bool ODD = true;    // row joined to the left wall
constexpr bool EVEN = false;  // row joined to the right wall

// Beside the row ends: turn right off odd rows, left off even rows.
constexpr Zone TURN_RIGHT[] = {
    {ODD, 380, -506, -454}, {ODD, 380, -726, -674}, {ODD, 380, -946, -894}};
constexpr Zone TURN_LEFT[] = {
    {EVEN, 50, -396, -344}, {EVEN, 50, -616, -561}, {EVEN, 50, -836, -784}};

// Above and below rows 4 to 9.
constexpr Zone TURN_DOWN[] = {
    {EVEN, 50, -400, -395}, {EVEN, 50, -345, -338}, {ODD, 380, -510, -500}, {ODD, 380, -455, -448},
    {EVEN, 50, -620, -615}, {EVEN, 50, -565, -558}, {ODD, 380, -730, -720}, {ODD, 380, -675, -668},
    {EVEN, 50, -840, -835}, {EVEN, 50, -785, -778}, {ODD, 380, -950, -940}, {ODD, 380, -896, -888}};
constexpr Zone TURN_UP[] = {{EVEN, 50, -400, -395}, {EVEN, 50, -345, -340}, {ODD, 380, -510, -505},
                            {ODD, 380, -455, -450}, {EVEN, 50, -620, -615}, {EVEN, 54, -565, -560},
                            {ODD, 380, -730, -725}, {ODD, 380, -675, -670}, {EVEN, 50, -840, -835},
                            {EVEN, 50, -785, -780}, {ODD, 380, -950, -945}, {ODD, 380, -895, -890}};

constexpr int32_t ROAMER_TOP = -980;
// The first offset below block row 4.
constexpr int32_t RESPAWN_LINE = BLOCK_ROWS[3].offset + BLOCK_TILE_SIZE;

// Each roamer starts once the course has scrolled this far in.
constexpr int32_t ROAMER_THRESHOLDS[ROAMER_COUNT] = {400, 650, 900};
