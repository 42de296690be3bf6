// Follows the runs of a game from the messages the window procedure has handled and the state
// each left, as the trace does, and keeps each run's result once the run is over.
#pragma once

#include <vector>

#include "events/handled_message.h"
#include "game/game_state.h"
#include "records/run_result.h"

class RunWatch {
  public:
    explicit RunWatch(const GameState& state) : state_(state) {}
    // After every message the window procedure handled, in order.
    void MessageHandled(const HandledMessage& handled);
    // The game is over: a run still going ends unfinished.
    void GameEnded();
    const std::vector<RunResult>& results() const { return results_; }
    // The run going on, with its ticks so far; none between runs.
    const RunResult* Current() const { return running_ ? &run_ : nullptr; }
    // Where the course lies on the picture now, for what is drawn over it.
    std::int32_t ScrollOffset() const { return state_.scroll_offset; }

  private:
    void Start(std::int64_t loop_ticks);
    void End(RunOutcome outcome);

    const GameState& state_;
    std::vector<RunResult> results_;
    RunResult run_;
    bool running_ = false;
    bool goal_reached_ = false;
    std::int64_t goal_ticks_ = 0;
    std::int32_t started_ = 0;  // game_started before the message
    std::int64_t loop_ticks_ = 0;
};
