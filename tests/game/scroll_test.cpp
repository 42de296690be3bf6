/*
 * Checks how fast the scroll moves and where it stops. A moving tick adds one to scroll_counter,
 * or two once X is down, and scroll_offset is that counter divided by speed_divisor, rounded down.
 * The tests set the divisor, press Return to start the run and then tick by hand until the offset
 * reaches 1000 or steps past it, after which neither number may change. Ticks before Return, the
 * repaint a moving tick asks for and a counter carried into a new run are checked as well.
 */
#include "tests/game/game_test_support.h"

namespace {

// No paint runs in these tests, so a crash never freezes the tick and the scroll runs on.
struct ScrollCase {
    int32_t divisor;
    bool fast;
    // 1000 * divisor / step: at divisor 3 that is 3000 ticks by ones and 1500 by twos.
    int ticks_to_end;
};

class ScrollTimingTest : public GameTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTimingTest, ReachesTheEndOnItsTickAndStops) {
    const ScrollCase& c = GetParam();
    game.speed_divisor = c.divisor;
    HandleKeyDown(VK_RETURN);
    if (c.fast) HandleKeyDown(KEY_X);
    for (int tick = 1; tick < c.ticks_to_end; ++tick) {
        Tick();
        // ASSERT leaves at the first wrong tick instead of reporting up to 2999 of them.
        ASSERT_EQ(game.scroll_offset, game.scroll_counter / c.divisor) << "tick " << tick;
        ASSERT_LT(game.scroll_offset, 1000) << "tick " << tick;
    }
    Tick();
    EXPECT_EQ(game.scroll_offset, 1000);
    // The offset alone could hide a counter that still runs: at divisor 3, 3001 / 3 is also 1000.
    const int32_t counter_at_end = game.scroll_counter;
    for (int tick = 0; tick < 10; ++tick)
        Tick();
    EXPECT_EQ(game.scroll_offset, 1000);
    EXPECT_EQ(game.scroll_counter, counter_at_end);
}

INSTANTIATE_TEST_SUITE_P(Scroll, ScrollTimingTest,
                         ::testing::Values(ScrollCase{3, false, 3000}, ScrollCase{2, false, 2000},
                                           ScrollCase{1, false, 1000}, ScrollCase{3, true, 1500},
                                           ScrollCase{2, true, 1000}, ScrollCase{1, true, 500}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) +
                                    (info.param.fast ? "Fast" : "");
                         });

TEST_F(GameTest, LevelOneScrollsOnTheThirdTick) {
    HandleKeyDown(VK_RETURN);
    // The counter runs from 1 to 6 here, divided by 3 and rounded down.
    const int32_t expected[] = {0, 0, 1, 1, 1, 2};
    for (int32_t offset : expected) {
        Tick();
        EXPECT_EQ(game.scroll_offset, offset);
    }
}

// X goes down at count 1, so the counts stay odd: 3, 5 and on to 999, then 1001. The end is
// stepped over and the offset is not clamped to 1000.
TEST_F(GameTest, FastStepFromAnOddCountAtLevelThreeStopsAt1001) {
    game.speed_divisor = 1;
    HandleKeyDown(VK_RETURN);
    Tick();
    HandleKeyDown(KEY_X);
    while (game.scroll_offset < 1000)
        Tick();
    EXPECT_EQ(game.scroll_offset, 1001);
    Tick();
    EXPECT_EQ(game.scroll_offset, 1001);
    EXPECT_EQ(game.scroll_counter, 1001);
}

TEST_F(GameTest, WaitingTicksChangeNothing) {
    // Up is held so that a tick that did steer the ball would show in ball_y.
    HoldKey(VK_UP);
    const GameState before = game;
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_EQ(Repaints(), 0u);
    EXPECT_EQ(game.scroll_counter, before.scroll_counter);
    EXPECT_EQ(game.ball_y, before.ball_y);
    EXPECT_EQ(game.obstacles[0].x, before.obstacles[0].x);
}

TEST_F(GameTest, MovingTickAsksForOneWholeRepaintWithoutErasing) {
    HandleKeyDown(VK_RETURN);
    Tick();
    // ASSERT, because the lines below read element 0.
    ASSERT_EQ(Repaints(), 1u);
    EXPECT_EQ(fake_platform.invalidations[0].window, TestWindow());
    EXPECT_TRUE(fake_platform.invalidations[0].whole_client_area);
    EXPECT_EQ(fake_platform.invalidations[0].erase, FALSE);
}

// After a stage clear the counter carries over, and the first tick recomputes the offset
// from it with whatever level is chosen now.
struct CarriedCase {
    int32_t divisor;
    bool fast;
    // (3000 + step) / divisor, rounded down: 3002 / 2 = 1501 for the fast case at divisor 2.
    int32_t offset_after_first_tick;
};

class CarriedCounterTest : public GameTest, public ::testing::WithParamInterface<CarriedCase> {};

TEST_P(CarriedCounterTest, FirstTickRecomputesTheOffset) {
    const CarriedCase& c = GetParam();
    game.scroll_counter = 3000;  // left by a cleared level-1 run
    game.speed_divisor = c.divisor;
    HandleKeyDown(VK_RETURN);
    if (c.fast) HandleKeyDown(KEY_X);
    Tick();
    EXPECT_EQ(game.scroll_offset, c.offset_after_first_tick);
    // The first tick already put the offset at 1000 or more, so the second must not count.
    const int32_t counter = game.scroll_counter;
    Tick();
    EXPECT_EQ(game.scroll_counter, counter);
}

INSTANTIATE_TEST_SUITE_P(Scroll, CarriedCounterTest,
                         ::testing::Values(CarriedCase{3, false, 1000}, CarriedCase{3, true, 1000},
                                           CarriedCase{2, false, 1500}, CarriedCase{2, true, 1501},
                                           CarriedCase{1, false, 3001}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) +
                                    (info.param.fast ? "Fast" : "");
                         });

}  // namespace
