#include "game/course.h"
#include "game/game.h"

namespace {

// The ball is tested as its centre point; these margins stand in for its size.
// Every band is open: a value on either bound is outside.
constexpr int32_t ROW_MARGIN_ABOVE = 6;
constexpr int32_t ROW_MARGIN_BELOW = 36;
constexpr int32_t ODD_ROW_RIGHT_END = 386;  // odd rows hit left of this
constexpr int32_t EVEN_ROW_LEFT_END = 74;   // even rows hit right of this
constexpr int32_t BLOCK_MARGIN_BEFORE = 6;
constexpr int32_t BLOCK_MARGIN_AFTER = 36;

bool Inside(int32_t low, int32_t value, int32_t high) {
    return low < value && value < high;
}

bool HitsBlockRow() {
    const int32_t s = game.scroll_offset;
    for (int row = 0; row < BLOCK_ROW_COUNT; ++row) {
        const int32_t top = s + BLOCK_ROWS[row].offset;
        if (!Inside(top - ROW_MARGIN_ABOVE, game.ball_y, top + ROW_MARGIN_BELOW)) continue;
        const bool joined_left = row % 2 == 0;
        if (joined_left ? game.ball_x < ODD_ROW_RIGHT_END : game.ball_x > EVEN_ROW_LEFT_END) {
            return true;
        }
    }
    return false;
}

bool HitsObstacle() {
    const int32_t s = game.scroll_offset;
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        const int32_t x = game.obstacles[i].x;
        const int32_t top = s + ObstacleOffset(i);
        // The roamers count only with the ball's centre strictly inside their square.
        const bool roamer = i >= 9;
        const int32_t before = roamer ? 0 : BLOCK_MARGIN_BEFORE;
        const int32_t after = roamer ? BLOCK_TILE_SIZE : BLOCK_MARGIN_AFTER;
        if (Inside(x - before, game.ball_x, x + after) &&
            Inside(top - before, game.ball_y, top + after)) {
            return true;
        }
    }
    return false;
}

bool OutOfBounds() {
    const int32_t s = game.scroll_offset;
    const int32_t x = game.ball_x;
    const int32_t y = game.ball_y;
    if (x < 27 || x > 433) return true;                    // side walls
    if (y > s + 633 && x > 72) return true;                // bottom wall, right of the entrance
    if (y > 651) return true;                              // bottom edge of the playfield
    if (y < s - 980 && (x < 185 || x > 267)) return true;  // goal row beside the mouth
    return false;
}

bool InGoal() {
    return Inside(186, game.ball_x, 266) && game.ball_y < game.scroll_offset - 990;
}

}  // namespace

void CheckBall() {
    const bool hit = HitsBlockRow() || (game.drift_mode == 0 && HitsObstacle());
    if (hit || OutOfBounds()) {
        game.ball_alive = 0;
        game.crashed = 1;
    }
    if (InGoal()) game.goal_reached = 1;
}
