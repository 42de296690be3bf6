/*
 * Checks the two ways a key reaches the game: HandleKeyDown, which starts a run and switches the
 * drift and fast-scroll modes, and the keyboard snapshot that a tick reads to steer the ball. Mode
 * tests pass key codes straight to HandleKeyDown, while steering tests start a run, mark keys as
 * held in the fake platform and call Tick. The run has to be started before Z or X is pressed,
 * since both are ignored while waiting. Positions count from the start point (40, 620) unless a
 * test moves the ball.
 */
#include <string>
#include <vector>

#include "tests/game/game_test_support.h"

namespace {

struct KeyCase {
    const char* name;
    int32_t started;
    int32_t drift_before;
    int32_t fast_before;
    WPARAM key;
    int32_t started_after;
    int32_t drift_after;
    int32_t fast_after;
};

// A fast scroll can stand before a start because ResetRun does not touch fast_scroll. In the last
// two rows 0x1200 + KEY_Z acts as Z, while 0x141 has the low byte 0x41 and starts nothing.
const KeyCase KEY_CASES[] = {
    {"enter starts", 0, 0, 0, VK_RETURN, 1, 0, 0},
    {"keypad 5 starts", 0, 0, 0, VK_NUMPAD5, 1, 0, 0},
    {"start clears a fast scroll left by a reset", 0, 0, 1, VK_RETURN, 1, 0, 0},
    {"Z while waiting", 0, 0, 0, KEY_Z, 0, 0, 0},
    {"X while waiting", 0, 0, 0, KEY_X, 0, 0, 0},
    {"Z in a run ends fast scroll", 1, 0, 1, KEY_Z, 1, 1, 0},
    {"X in a run ends drift", 1, 1, 0, KEY_X, 1, 0, 1},
    {"Z auto-repeat keeps drift", 1, 1, 0, KEY_Z, 1, 1, 0},
    {"steering key ends drift", 1, 1, 0, VK_LEFT, 1, 0, 0},
    {"other key ends fast scroll", 1, 0, 1, 0x41, 1, 0, 0},
    {"enter in a run clears both", 1, 1, 0, VK_RETURN, 1, 0, 0},
    {"only the low 8 bits name the key", 1, 0, 0, 0x1200 + KEY_Z, 1, 1, 0},
    {"high bits do not make a start key", 0, 0, 0, 0x100 + 0x41, 0, 0, 0},
};

class KeyDownTest : public GameTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDownTest, SetsStartAndModes) {
    const KeyCase& c = GetParam();
    game.game_started = c.started;
    game.drift_mode = c.drift_before;
    game.fast_scroll = c.fast_before;
    HandleKeyDown(c.key);
    EXPECT_EQ(game.game_started, c.started_after);
    EXPECT_EQ(game.drift_mode, c.drift_after);
    EXPECT_EQ(game.fast_scroll, c.fast_after);
    // Key handling changes state but asks for no repaint.
    EXPECT_EQ(Repaints(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDownTest, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return CaseName(info.param.name); });

// Offsets for one tick. Straight keys give 4 pixels, diagonal keypad keys 3 on each axis, and held
// keys are summed: keypad 7 with Up gives x -3 and y -3 - 4 = -7, while Left with Right cancels to
// 0.
struct SteerCase {
    std::vector<int> held;
    int32_t dx;
    int32_t dy;
};

const SteerCase STEER_CASES[] = {
    {{VK_NUMPAD4}, -4, 0},
    {{VK_NUMPAD6}, 4, 0},
    {{VK_NUMPAD8}, 0, -4},
    {{VK_NUMPAD2}, 0, 4},
    {{VK_NUMPAD7}, -3, -3},
    {{VK_NUMPAD9}, 3, -3},
    {{VK_NUMPAD1}, -3, 3},
    {{VK_NUMPAD3}, 3, 3},
    {{VK_LEFT}, -4, 0},
    {{VK_RIGHT}, 4, 0},
    {{VK_UP}, 0, -4},
    {{VK_DOWN}, 0, 4},
    {{VK_NUMPAD4, VK_LEFT}, -8, 0},
    {{VK_LEFT, VK_RIGHT}, 0, 0},
    {{VK_NUMPAD7, VK_UP}, -3, -7},
    {{VK_NUMPAD5, VK_RETURN, 0x41}, 0, 0},
};

class SteeringTest : public GameTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringTest, HeldKeysAddUp) {
    const SteerCase& c = GetParam();
    // The press starts the run without marking Enter as held in the fake keyboard.
    HandleKeyDown(VK_RETURN);
    game.ball_x = 200;
    game.ball_y = 400;
    for (int key : c.held)
        HoldKey(key);
    Tick();
    EXPECT_EQ(game.ball_x, 200 + c.dx);
    EXPECT_EQ(game.ball_y, 400 + c.dy);
}

std::string KeyName(int key) {
    // Relies on the ten keypad digit codes being consecutive, so the difference is the digit.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Numpad" + std::to_string(key - VK_NUMPAD0);
    switch (key) {
        case VK_LEFT:
            return "Left";
        case VK_RIGHT:
            return "Right";
        case VK_UP:
            return "Up";
        case VK_DOWN:
            return "Down";
        case VK_RETURN:
            return "Enter";
    }
    // Keeps names distinct for keys without a word of their own: 0x41 becomes Key65.
    return "Key" + std::to_string(key);
}

INSTANTIATE_TEST_SUITE_P(Keys, SteeringTest, ::testing::ValuesIn(STEER_CASES),
                         [](const auto& info) {
                             std::string name;
                             for (int key : info.param.held)
                                 name += (name.empty() ? "" : "And") + KeyName(key);
                             return name;
                         });

TEST_F(GameTest, OnlyBitSevenMeansHeld) {
    HandleKeyDown(VK_RETURN);
    fake_platform.keyboard[VK_LEFT] = 0x7F;  // toggled and other bits, not held
    fake_platform.keyboard[VK_UP] = 0x81;    // held and toggled
    Tick();
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 616);
}

TEST_F(GameTest, FailedKeyboardSnapshotCountsAsNoKeyHeld) {
    HandleKeyDown(VK_RETURN);
    fake_platform.keyboard_fails = true;
    Tick();
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 620);
    EXPECT_EQ(game.scroll_counter, 1);  // the rest of the tick still ran
}

// The sink per tick is 3 - divisor, so the ball does not sink at all at divisor 3.
struct DriftCase {
    int32_t divisor;
    int32_t sink;
};

class DriftTest : public GameTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(DriftTest, SinksByLevelAndIgnoresSteering) {
    game.speed_divisor = GetParam().divisor;
    HandleKeyDown(VK_RETURN);
    // Z has to follow Enter, because it is ignored before the start and Enter would clear the
    // drift again.
    HandleKeyDown(KEY_Z);
    HoldKey(VK_UP);
    HoldKey(VK_LEFT);
    Tick();
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 620 + GetParam().sink);
}

INSTANTIATE_TEST_SUITE_P(Keys, DriftTest,
                         ::testing::Values(DriftCase{3, 0}, DriftCase{2, 1}, DriftCase{1, 2}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor);
                         });

TEST_F(GameTest, SteeringKeyAfterDriftSteersFromTheNextTick) {
    game.speed_divisor = 1;
    HandleKeyDown(VK_RETURN);
    HandleKeyDown(KEY_Z);
    Tick();
    EXPECT_EQ(game.ball_y, 622);
    // The press ends the drift without moving the ball; the held state then lifts it in the next
    // tick, 622 - 4 = 618.
    HandleKeyDown(VK_UP);
    HoldKey(VK_UP);
    Tick();
    EXPECT_EQ(game.drift_mode, 0);
    EXPECT_EQ(game.ball_y, 618);
}

}  // namespace
