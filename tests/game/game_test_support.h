// What the game tests share: a fresh game, a paint that runs the paint-side rules in paint
// order, and a few moves that set up a scene.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/keys.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_platform.h"

inline HWND TestWindow() {
    static int window_stand_in;
    return reinterpret_cast<HWND>(&window_stand_in);
}

struct PaintResult {
    bool small_explosion = false;
    bool big_explosion = false;
    bool clear_banner = false;
};

// The rule steps of a paint, in the order the frame is drawn.
inline PaintResult Paint() {
    PaintResult result;
    ApplyTimeBudget();
    AdvanceClock();
    for (int p = 0; p < 4; ++p)
        ComputeTimeDigit(p);
    ApplyTimeOut();
    result.small_explosion = BeginSmallExplosion();
    result.big_explosion = BeginBigExplosion();
    if (StageClearPending()) {
        result.clear_banner = true;
        ApplyStageClear();
    }
    return result;
}

inline void Tick() {
    GameTick(TestWindow());
}

inline void HoldKey(int key) {
    fake_platform.keyboard[key] = KEY_HELD;
}

// Puts every obstacle far off to the left, where no test of the ball can meet it.
inline void MoveObstaclesAway() {
    for (Obstacle& obstacle : game.obstacles)
        obstacle.x = -10000;
}

// The state at program start, with the obstacles placed as window creation places them.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        ResetObstacles();
        fake_platform = FakePlatform{};
    }

    size_t Repaints() const { return fake_platform.invalidations.size(); }
};
