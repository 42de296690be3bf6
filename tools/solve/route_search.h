// The shortest route to the goal mouth: a breadth-first search over the ball's positions, one
// layer per run tick, with fast scroll held throughout.
#pragma once

#include <vector>

#include "tools/solve/game_stepper.h"

struct SearchResult {
    bool found = false;
    std::vector<KeyMask> route;  // the keys held in each run tick; the last tick reaches the goal
    // No route of any keys reaches the goal in fewer ticks; -1 when no layer allowed it.
    int lower_bound = -1;
    long long positions = 0;  // states kept over all layers
    long long ticks = 0;      // of the game, run by the search
    long long paints = 0;
    std::size_t moves = 0;  // distinct moves of the key sets tried
    // Ticks whose move differed from the one its keys made at the start: the search would
    // then have skipped positions, and the route need not be the shortest.
    long long misplaced = 0;
};

// Searches from `start`, a run that has just begun, for at most max_ticks ticks.
SearchResult SearchRoute(GameStepper& stepper, const GameState& start, int max_ticks);
