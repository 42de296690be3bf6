#include "game/game.h"
#include "game/obstacle_tables.h"

namespace {

// The direction turns only after a limit is reached, so a block may overshoot by up to step - 1.
void Bounce(int32_t& position, int32_t& dir, BounceLimits limits, int32_t step) {
    if (position <= limits.low) dir = DIR_FORWARD;
    if (position >= limits.high) dir = DIR_BACK;
    if (dir == DIR_FORWARD) position += step;
    if (dir == DIR_BACK) position -= step;
}

bool ZoneHolds(const Zone& zone, int32_t x, int32_t y) {
    bool x_holds = zone.at_most ? x <= zone.x_limit : x >= zone.x_limit;
    return x_holds && zone.y_low < y && y < zone.y_high;
}

template <int N>
bool AnyZoneHolds(const Zone (&zones)[N], int32_t x, int32_t y) {
    for (const Zone& zone : zones) {
        if (ZoneHolds(zone, x, y)) return true;
    }
    return false;
}

void StepRoamer(Obstacle& roamer, int32_t step) {
    if (roamer.x <= BLOCK_LEFT_LIMIT ||
        (roamer.x_dir == DIR_BACK && AnyZoneHolds(TURN_RIGHT, roamer.x, roamer.y))) {
        roamer.x_dir = DIR_FORWARD;
    }
    if (roamer.x >= BLOCK_RIGHT_LIMIT ||
        (roamer.x_dir == DIR_FORWARD && AnyZoneHolds(TURN_LEFT, roamer.x, roamer.y))) {
        roamer.x_dir = DIR_BACK;
    }
    if (roamer.x_dir == DIR_FORWARD) roamer.x += step;
    if (roamer.x_dir == DIR_BACK) roamer.x -= step;

    // The vertical turns look at x after this tick's sideways move.
    if (roamer.y <= ROAMER_TOP ||
        (roamer.y_dir == DIR_BACK && AnyZoneHolds(TURN_DOWN, roamer.x, roamer.y))) {
        roamer.y_dir = DIR_FORWARD;
    }
    if (roamer.y_dir == DIR_FORWARD && AnyZoneHolds(TURN_UP, roamer.x, roamer.y)) {
        roamer.y_dir = DIR_BACK;
    }
    if (roamer.y_dir == DIR_FORWARD) roamer.y += 1;
    if (roamer.y_dir == DIR_BACK) roamer.y -= 1;

    // Gone out of the bottom of the final view: back to the goal mouth, same heading.
    if (roamer.y >= RESPAWN_LINE) {
        roamer.y = ROAMER_HOME_Y;
        roamer.x = ROAMER_HOME_X;
    }
}

}  // namespace

void MoveObstacles() {
    const int32_t d = game.speed_divisor;
    const int32_t fast = 7 / d;
    const int32_t medium = 5 / d;
    const int32_t slow = 3 / d;
    Obstacle* o = game.obstacles;

    for (int i = 0; i < SLIDER_COUNT; ++i) {
        Bounce(o[i].x, o[i].x_dir, SLIDER_LIMITS[i], fast);
    }

    Bounce(o[5].x, o[5].x_dir, BOUNCER_5_X, medium);
    Bounce(o[5].y, o[5].y_dir, BOUNCER_5_Y, medium);

    // Obstacle 6 runs leftwards only and jumps back to the right side.
    if (o[6].x <= BLOCK_LEFT_LIMIT) o[6].x = BLOCK_RIGHT_LIMIT;
    o[6].x -= slow;
    Bounce(o[6].y, o[6].y_dir, WRAPPER_6_Y, 1);

    Bounce(o[7].x, o[7].x_dir, BOUNCER_7_X, 2);
    Bounce(o[7].y, o[7].y_dir, BOUNCER_7_Y, 2);

    // Obstacle 8 runs rightwards only and jumps back to the left edge.
    if (o[8].x >= BLOCK_RIGHT_LIMIT) o[8].x = WRAPPER_8_RESTART_X;
    o[8].x += slow;
    Bounce(o[8].y, o[8].y_dir, WRAPPER_8_Y, 1);

    for (int i = 0; i < ROAMER_COUNT; ++i) {
        if (game.scroll_offset >= ROAMER_THRESHOLDS[i]) StepRoamer(o[FIRST_ROAMER + i], slow);
    }
}
