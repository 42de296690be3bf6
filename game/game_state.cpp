/*
 * Holds the shared game state, its obstacles zeroed until the start table is copied in.
 */
#include "game/game_state.h"

#include "game/obstacle_tables.h"

GameState game;

void ResetObstacles() {
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        game.obstacles[i] = OBSTACLE_START[i];
    }
}

int32_t ObstacleOffset(int index) {
    // Index 4 gives the fixed 50, index 5 its live y.
    return index < SLIDER_COUNT ? SLIDER_OFFSETS[index] : game.obstacles[index].y;
}
