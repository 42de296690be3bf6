// A route as a replay file: the level chosen while waiting, the start key, then the steering
// keys held in each tick as key-downs and key-ups, each batch with a key-down closed by X.
#pragma once

#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "tools/solve/game_stepper.h"

// The loop tick after which the start key comes: the paint that the level command asks for
// runs first, and with it the level's time budget.
constexpr std::uint32_t START_TICK = 1;

// The events up to and with the start key.
Replay RouteStart(int level);
// The whole route: the start, then keys[i] of the held bits of route[t] for each run tick t,
// then the keys let go and a shot once the goal is reached.
Replay RouteReplay(int level, const std::vector<int>& keys, const std::vector<KeyMask>& route);
