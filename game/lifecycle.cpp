#include <cstdint>
#include <limits>

#include "game/course.h"
#include "game/game.h"
#include "game/lifecycle.h"

namespace {

constexpr int32_t BIG_EXPLOSION_TICK = 4;
constexpr int32_t EXPLOSIONS_DONE_TICK = 10;

void RequestRepaint(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

void RunCrashTickRules(HWND window) {
    // A frozen run may stand for ever; the count stops at the top of its range, long after 10.
    if (game.crashed == 1 && game.crash_ticks < std::numeric_limits<int32_t>::max()) {
        game.crash_ticks += 1;
    }
    if (game.crash_ticks == BIG_EXPLOSION_TICK) RequestRepaint(window);
    if (game.explosion_stage == 2 && game.crash_ticks == EXPLOSIONS_DONE_TICK) {
        RequestRepaint(window);
    }
}

void ApplyTimeBudget() {
    if (game.game_started == 0) game.time_limit = game.speed_divisor * 300 + 3100;
}

void AdvanceClock() {
    if (game.scroll_offset < SCROLL_END) return;
    game.time_elapsed += game.drift_mode == 1 ? game.speed_divisor + 1 : game.speed_divisor;
}

int32_t ComputeTimeDigit(int position) {
    int32_t place = 1;
    for (int i = 0; i < position; ++i)
        place *= 10;
    // Truncating division: a negative remaining time gives negative digits, stored as they
    // come; the panel leaves out any digit outside 0 to 9.
    const int32_t remaining = game.time_limit - game.time_elapsed;
    game.time_digits[position] = remaining / place % 10;
    return game.time_digits[position];
}

void ApplyTimeOut() {
    if (game.time_elapsed >= game.time_limit) {
        game.ball_alive = 0;
        game.crashed = 1;
    }
}

bool BeginSmallExplosion() {
    if (game.crashed != 1 || game.explosion_stage != 0) return false;
    game.explosion_stage = 1;
    return true;
}

bool BeginBigExplosion() {
    if (game.crash_ticks != BIG_EXPLOSION_TICK || game.explosion_stage != 1) return false;
    game.explosion_stage = 2;
    return true;
}

bool StageClearPending() {
    return game.goal_reached == 1;
}

void ApplyStageClear() {
    // Only these five: the counter, the clock, the obstacles and the crash state carry over.
    game.goal_reached = 0;
    game.game_started = 0;
    game.scroll_offset = 0;
    game.ball_x = BALL_START_X;
    game.ball_y = BALL_START_Y;
}

void ResetRun() {
    game.ball_alive = 1;
    game.crashed = 0;
    game.crash_ticks = 0;
    game.explosion_stage = 0;
    game.game_started = 0;
    // Replaced by the level's budget at the next paint, unless a run starts first.
    game.time_limit = 1000;
    game.time_elapsed = 0;
    game.goal_reached = 0;
    game.drift_mode = 0;
    game.ball_x = BALL_START_X;
    game.ball_y = BALL_START_Y;
    game.scroll_offset = 0;
    game.scroll_counter = 0;
    ResetObstacles();
}
