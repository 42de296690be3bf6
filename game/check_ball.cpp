#include "game/course.h"
#include "game/game.h"
#include "game/obstacle_tables.h"

namespace {

// The ball is tested as its centre point against the features' edges moved by these margins,
// which stand in for its size; each edge has the game's own margin.
// Every band is open: a value on either bound is outside.
constexpr int32_t BLOCK_MARGIN = 6;        // block rows and obstacles; the roamers have none
constexpr int32_t WALL_MARGIN = 7;         // side walls and the bottom wall's top
constexpr int32_t ENTRANCE_MARGIN = 8;     // the bottom wall's left end
constexpr int32_t BOTTOM_EDGE_MARGIN = 9;  // the playfield's bottom edge
// The goal row's walls count from these distances inside the mouth's two edges, the goal from
// one pixel further in.
constexpr int32_t MOUTH_LEFT_MARGIN = 5;
constexpr int32_t MOUTH_RIGHT_MARGIN = 13;
constexpr int32_t GOAL_LEFT_MARGIN = 6;
constexpr int32_t GOAL_RIGHT_MARGIN = 14;

constexpr int32_t GOAL_ROW_BOTTOM = GOAL_ROW_OFFSET + WALL_TILE_SIZE;
constexpr int32_t GOAL_LINE = GOAL_ROW_OFFSET + WALL_TILE_SIZE / 2;  // half-way up the goal row

bool Inside(int32_t low, int32_t value, int32_t high) {
    return low < value && value < high;
}

bool HitsBlockRow() {
    const int32_t s = game.scroll_offset;
    for (int row = 0; row < BLOCK_ROW_COUNT; ++row) {
        const int32_t top = s + BLOCK_ROWS[row].offset;
        const int32_t x = BLOCK_ROWS[row].x;
        if (!Inside(top - BLOCK_MARGIN, game.ball_y, top + BLOCK_TILE_SIZE + BLOCK_MARGIN)) {
            continue;
        }
        const bool joined_left = row % 2 == 0;
        if (joined_left ? game.ball_x < x + BLOCK_ROW_LENGTH + BLOCK_MARGIN
                        : game.ball_x > x - BLOCK_MARGIN) {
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
        const bool roamer = i >= FIRST_ROAMER;
        const int32_t margin = roamer ? 0 : BLOCK_MARGIN;
        const int32_t end = BLOCK_TILE_SIZE + margin;
        if (Inside(x - margin, game.ball_x, x + end) &&
            Inside(top - margin, game.ball_y, top + end)) {
            return true;
        }
    }
    return false;
}

bool OutOfBounds() {
    const int32_t s = game.scroll_offset;
    const int32_t x = game.ball_x;
    const int32_t y = game.ball_y;
    if (x < LEFT_WALL_END + WALL_MARGIN) return true;
    if (x > RIGHT_WALL_X - WALL_MARGIN) return true;
    // The bottom wall, right of the entrance.
    if (y > s + BOTTOM_WALL_OFFSET - WALL_MARGIN && x > BOTTOM_WALL_X - ENTRANCE_MARGIN) {
        return true;
    }
    if (y > PLAYFIELD_HEIGHT - BOTTOM_EDGE_MARGIN) return true;
    // The goal row beside the mouth.
    if (y < s + GOAL_ROW_BOTTOM &&
        (x < GOAL_MOUTH_X + MOUTH_LEFT_MARGIN || x > GOAL_MOUTH_END - MOUTH_RIGHT_MARGIN)) {
        return true;
    }
    return false;
}

bool InGoal() {
    return Inside(GOAL_MOUTH_X + GOAL_LEFT_MARGIN, game.ball_x,
                  GOAL_MOUTH_END - GOAL_RIGHT_MARGIN) &&
           game.ball_y < game.scroll_offset + GOAL_LINE;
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
