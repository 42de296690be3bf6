// The real game one run tick at a time from any saved state: the keys go through the window's
// queue to the window procedure, the tick is the window's own timer message, and the paint the
// tick asks for is the window procedure's paint.
#pragma once

#include <cstdint>
#include <vector>

#include "events/input_event.h"
#include "game/game_state.h"
#include "game/platform_calls.h"
#include "tools/solve/solver_host.h"

// Held keys, one bit for each entry of the stepper's key list.
using KeyMask = std::uint32_t;

class GameStepper {
  public:
    GameStepper(HWND window, SolverHost& host, std::vector<int> keys);

    // From `from`, the keys of `held` down and X pressed after them, one tick; `game` then
    // holds what the tick left.
    void Tick(const GameState& from, KeyMask held);
    // The paint that follows the tick. Its rules never read the ball, so a state that differs
    // from the last one painted only in the ball takes that paint's outcome; a goal, whose
    // paint moves the ball, is always painted.
    void Paint();

    const std::vector<int>& keys() const { return keys_; }
    long long ticks() const { return ticks_; }
    long long paints() const { return paints_; }

  private:
    void Deliver(InputKind kind, int key);
    void Validate();

    HWND window_;
    SolverHost& host_;
    std::vector<int> keys_;
    KeyMask held_ = 0;
    bool paint_due_ = false;  // the last tick's paint has not run
    bool painted_ = false;
    GameState painted_before_{};
    GameState painted_after_{};
    long long ticks_ = 0;
    long long paints_ = 0;
};

// The state with the ball's position left out: what every position of a search layer shares.
GameState WithoutBall(const GameState& state);
bool SameState(const GameState& a, const GameState& b);
