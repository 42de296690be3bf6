#include "game/game_state.h"

#include "game/course.h"

GameState game;

namespace {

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
    {221, -1000, DIR_FORWARD, DIR_BACK},
    {221, -1000, DIR_FORWARD, DIR_BACK},
    {221, -1000, DIR_FORWARD, DIR_BACK},
};

}  // namespace

void ResetObstacles() {
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        game.obstacles[i] = OBSTACLE_START[i];
    }
}

int32_t ObstacleOffset(int index) {
    return index < SLIDER_COUNT ? SLIDER_OFFSETS[index] : game.obstacles[index].y;
}
