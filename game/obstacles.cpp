#include "game/course.h"
#include "game/game.h"

namespace {

// The direction turns only after a limit is reached, so a block may overshoot by up to step - 1.
void Bounce(int32_t& position, int32_t& dir, int32_t low, int32_t high, int32_t step) {
    if (position <= low) dir = DIR_FORWARD;
    if (position >= high) dir = DIR_BACK;
    if (dir == DIR_FORWARD) position += step;
    if (dir == DIR_BACK) position -= step;
}

struct SliderLimits {
    int32_t low;
    int32_t high;
};

constexpr SliderLimits SLIDER_LIMITS[SLIDER_COUNT] = {
    {300, 390}, {200, 300}, {20, 150}, {50, 150}, {250, 310}};

// A roamer turns where its 30-pixel square meets the end, top or underside of a block row.
// Odd rows count while x <= 380 (over the row), even rows while x >= their limit.
struct Zone {
    bool at_most;  // x <= x_limit when true, x >= x_limit otherwise
    int32_t x_limit;
    int32_t y_low;  // open band: y_low < y < y_high
    int32_t y_high;
};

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

constexpr int32_t ROAMER_LEFT_LIMIT = 20;
constexpr int32_t ROAMER_RIGHT_LIMIT = 410;
constexpr int32_t ROAMER_TOP = -980;
constexpr int32_t RESPAWN_LINE = -340;  // the first offset below block row 4
constexpr int32_t RESPAWN_X = 221;
constexpr int32_t RESPAWN_Y = -1000;

void StepRoamer(Obstacle& roamer, int32_t step) {
    if (roamer.x <= ROAMER_LEFT_LIMIT ||
        (roamer.x_dir == DIR_BACK && AnyZoneHolds(TURN_RIGHT, roamer.x, roamer.y))) {
        roamer.x_dir = DIR_FORWARD;
    }
    if (roamer.x >= ROAMER_RIGHT_LIMIT ||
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
        roamer.y = RESPAWN_Y;
        roamer.x = RESPAWN_X;
    }
}

constexpr int32_t ROAMER_THRESHOLDS[3] = {400, 650, 900};

}  // namespace

void MoveObstacles() {
    const int32_t d = game.speed_divisor;
    const int32_t fast = 7 / d;
    const int32_t medium = 5 / d;
    const int32_t slow = 3 / d;
    Obstacle* o = game.obstacles;

    for (int i = 0; i < SLIDER_COUNT; ++i) {
        Bounce(o[i].x, o[i].x_dir, SLIDER_LIMITS[i].low, SLIDER_LIMITS[i].high, fast);
    }

    Bounce(o[5].x, o[5].x_dir, 20, 210, medium);
    Bounce(o[5].y, o[5].y_dir, 74, 206, medium);

    // Obstacle 6 runs leftwards only and jumps back to the right side.
    if (o[6].x <= 20) o[6].x = 410;
    o[6].x -= slow;
    Bounce(o[6].y, o[6].y_dir, -228, -182, 1);

    Bounce(o[7].x, o[7].x_dir, 20, 80, 2);
    Bounce(o[7].y, o[7].y_dir, -448, -292, 2);

    // Obstacle 8 runs rightwards only and jumps back to the left edge.
    if (o[8].x >= 410) o[8].x = 0;
    o[8].x += slow;
    Bounce(o[8].y, o[8].y_dir, -558, -512, 1);

    for (int i = 0; i < 3; ++i) {
        if (game.scroll_offset >= ROAMER_THRESHOLDS[i]) StepRoamer(o[9 + i], slow);
    }
}
