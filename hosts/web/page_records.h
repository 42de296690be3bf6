// The page's records: each run's result as every build computes it, handed to the page's script,
// which keeps the last runs and each level's best in the browser; with a fresh-course clear go
// its best's file and the ball's path, the ghost's for later runs of the level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "events/handled_message.h"
#include "game/game_state.h"
#include "records/ghost_path.h"
#include "records/run_watch.h"
#include "replay/recorder.h"

class PageRecords {
  public:
    // The state and the recorder must outlive the records; `speed` in loop ticks a second.
    PageRecords(const GameState& state, const Recorder& recorder, int speed)
        : state_(state), recorder_(recorder), speed_(speed), watch_(state) {}

    void MessageHandled(const HandledMessage& handled);
    void GameEnded();

  private:
    void TellEndedRuns();

    const GameState& state_;
    const Recorder& recorder_;
    int speed_;
    RunWatch watch_;
    GhostPath path_;  // of the run going on, or of the next
    std::size_t runs_told_ = 0;
    std::int64_t paints_told_ = 0;
};
