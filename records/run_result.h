// A run's result as the game's state shows it: every build watches the same messages, so every
// build gives the same result for the same inputs.
#pragma once

#include <cstdint>
#include <string>

enum class RunOutcome { Clear, Crash, TimeOut, Reset, Quit, Unfinished };

struct RunResult {
    int level = 0;  // 1 to 3
    RunOutcome outcome = RunOutcome::Unfinished;
    std::int64_t ticks = 0;       // game ticks from the start key to the goal (or to the end)
    std::int32_t clock_left = 0;  // clock units left when the run ended
    bool fresh = false;           // began on a fresh course, not on the end of a cleared one
    // The loop's T at the start key and when the run ended: where its input lies in the replay.
    std::int64_t first_tick = 0;
    std::int64_t last_tick = 0;
};

// The outcome as --verify names it.
const char* OutcomeName(RunOutcome outcome);
