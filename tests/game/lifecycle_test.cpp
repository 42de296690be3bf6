/*
 * Follows a run through waiting, running, crash, time-out, stage clear and reset. Ticks move the
 * ball and count the time since a crash, while paints set the budget, advance the clock, detect a
 * time-out and carry out a stage clear, so results depend on how the two alternate. Both work on
 * the global game state, and TickThenPaint paints only if its tick recorded an invalidation. The
 * scene helpers paint once before the start, because the budget is taken from the level while
 * waiting and stays put during a run.
 */
#include <climits>
#include <functional>

#include "tests/game/game_test_support.h"

namespace {

// Runs one tick, then the paint it asked for, as the loop delivers them.
struct Step {
    bool repaint_asked;
    PaintResult paint;
};

Step TickThenPaint() {
    // Comparing counts instead of clearing the list keeps the total that Repaints() reports.
    const size_t before = fake_platform.invalidations.size();
    Tick();
    Step step{fake_platform.invalidations.size() > before, {}};
    if (step.repaint_asked) step.paint = Paint();
    return step;
}

// Level 1, steering into the left wall from the start point: out on the fourth tick.
void CrashIntoLeftWall() {
    // Four steps of 4 pixels take the ball from x 40 to 24. The key stays held, so a crashed ball
    // that still obeyed steering would show up in the tests. ResetRunTest also comes here with
    // divisor 2, where the steps are the same.
    Paint();
    HandleKeyDown(VK_RETURN);
    HoldKey(VK_LEFT);
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_EQ(game.crashed, 1);
    ASSERT_EQ(game.ball_x, 24);
}

TEST_F(GameTest, CrashShowsBothExplosionsAndFreezes) {
    CrashIntoLeftWall();
    EXPECT_EQ(Repaints(), 4u);  // the crash tick asked for its paint like every moving tick
    const PaintResult first = Paint();
    EXPECT_TRUE(first.small_explosion);
    EXPECT_FALSE(first.big_explosion);
    EXPECT_EQ(game.explosion_stage, 1);

    const GameState frozen = game;
    for (int32_t count = 1; count <= 30; ++count) {
        const Step step = TickThenPaint();
        EXPECT_EQ(game.crash_ticks, count);
        // The request at 4 brings the big explosion; the one at 10 brings a paint in which neither
        // explosion begins.
        EXPECT_EQ(step.repaint_asked, count == 4 || count == 10) << "crash tick " << count;
        EXPECT_FALSE(step.paint.small_explosion) << "crash tick " << count;
        EXPECT_EQ(step.paint.big_explosion, count == 4) << "crash tick " << count;
    }
    EXPECT_EQ(game.explosion_stage, 2);
    EXPECT_EQ(game.ball_x, frozen.ball_x);
    EXPECT_EQ(game.ball_y, frozen.ball_y);
    EXPECT_EQ(game.scroll_counter, frozen.scroll_counter);
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        EXPECT_EQ(game.obstacles[i].x, frozen.obstacles[i].x) << "obstacle " << i;
        EXPECT_EQ(game.obstacles[i].y, frozen.obstacles[i].y) << "obstacle " << i;
    }
}

TEST_F(GameTest, ExtraPaintBetweenTheExplosionsDrawsNeither) {
    CrashIntoLeftWall();
    Paint();
    // Two ticks here, one after the extra paint and one in TickThenPaint make the count 4, where
    // the big explosion is due. The paint in between must not use it up.
    Tick();
    Tick();
    const PaintResult uncovered = Paint();
    EXPECT_FALSE(uncovered.small_explosion);
    EXPECT_FALSE(uncovered.big_explosion);
    Tick();
    EXPECT_TRUE(TickThenPaint().paint.big_explosion);
}

TEST_F(GameTest, CrashCountStopsAtTheTopOfItsRange) {
    CrashIntoLeftWall();
    Paint();
    for (int tick = 0; tick < 10; ++tick)
        TickThenPaint();
    // The first tick reaches INT_MAX and the other two must hold it there, since one more
    // increment would overflow a signed int.
    game.crash_ticks = INT_MAX - 1;
    fake_platform.invalidations.clear();
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(game.crash_ticks, INT_MAX);
    EXPECT_EQ(Repaints(), 0u);
}

TEST_F(GameTest, BudgetFollowsTheLevelOnlyWhileWaiting) {
    const int32_t budgets[][2] = {{3, 4000}, {2, 3700}, {1, 3400}};
    for (const auto& [divisor, budget] : budgets) {
        game.speed_divisor = divisor;
        Paint();
        EXPECT_EQ(game.time_limit, budget);
        // Index 0 holds the units and index 3 the thousands. No time has elapsed, so the digits
        // add up to the whole budget.
        EXPECT_EQ(game.time_digits[3] * 1000 + game.time_digits[2] * 100 +
                      game.time_digits[1] * 10 + game.time_digits[0],
                  budget);
    }
    HandleKeyDown(VK_RETURN);
    game.speed_divisor = 3;  // cannot happen in a run; shows that a running paint keeps the budget
    Paint();
    EXPECT_EQ(game.time_limit, 3400);
}

TEST_F(GameTest, StartBeforeAnyPaintAfterResetKeepsTheBudgetOf1000) {
    Paint();
    // ResetRun sets the budget to 1000, which a waiting paint would replace. Starting first skips
    // that paint, and a running one leaves the budget alone.
    ResetRun();
    HandleKeyDown(VK_RETURN);
    Paint();
    EXPECT_EQ(game.time_limit, 1000);
}

// The expected step is divisor plus drift once the scroll has reached 1000, and 0 below that:
// divisor 3 with drift gives 4.
struct ClockCase {
    int32_t divisor;
    int32_t drift;
    int32_t scroll;
    int32_t step;
};

class ClockTest : public GameTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTest, AdvancesOncePerPaintAfterTheScroll) {
    const ClockCase& c = GetParam();
    game.speed_divisor = c.divisor;
    // Sets the budget while the clock still stands, so the second paint accounts for the whole
    // elapsed time.
    Paint();
    game.game_started = 1;
    game.drift_mode = c.drift;
    game.scroll_offset = c.scroll;
    Paint();
    EXPECT_EQ(game.time_elapsed, c.step);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, ClockTest,
                         ::testing::Values(ClockCase{3, 0, 999, 0}, ClockCase{3, 0, 1000, 3},
                                           ClockCase{2, 0, 1000, 2}, ClockCase{1, 0, 1000, 1},
                                           ClockCase{1, 0, 1001, 1}, ClockCase{3, 1, 1000, 4},
                                           ClockCase{2, 1, 1000, 3}, ClockCase{1, 1, 1000, 2},
                                           ClockCase{1, 1, 999, 0}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) +
                                    (info.param.drift ? "Drifting" : "") + "AtScroll" +
                                    std::to_string(info.param.scroll);
                         });

// The number of paints is the budget divided by the clock step, rounded up. Divisor 3 has 4000 and
// step 3: 1333 paints use 3999, and the next makes it 4002, leaving -2 in the units digit. Divisor
// 2 uses exactly 3700 in 1850 paints, and a remainder of 0 already ends the run.
struct TimeOutCase {
    int32_t divisor;
    int32_t drift;
    int paints;
    int32_t last_digits[4];
};

class TimeOutTest : public GameTest, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(TimeOutTest, EndsTheRunInThePaintThatUsesUpTheBudget) {
    const TimeOutCase& c = GetParam();
    game.speed_divisor = c.divisor;
    Paint();
    HandleKeyDown(VK_RETURN);
    // Set after Enter, which would clear it.
    game.drift_mode = c.drift;
    game.scroll_offset = 1000;
    for (int paint = 1; paint < c.paints; ++paint) {
        ASSERT_FALSE(Paint().small_explosion) << "paint " << paint;
        ASSERT_EQ(game.crashed, 0) << "paint " << paint;
    }
    EXPECT_TRUE(Paint().small_explosion);
    EXPECT_EQ(game.crashed, 1);
    EXPECT_EQ(game.ball_alive, 0);
    // Digits are computed before the time-out is applied, so they show the remainder that ended
    // the run.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(game.time_digits[p], c.last_digits[p]) << "digit " << p;
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, TimeOutTest,
                         ::testing::Values(TimeOutCase{3, 0, 1334, {-2, 0, 0, 0}},
                                           TimeOutCase{2, 0, 1850, {0, 0, 0, 0}},
                                           TimeOutCase{1, 0, 3400, {0, 0, 0, 0}},
                                           TimeOutCase{3, 1, 1000, {0, 0, 0, 0}},
                                           TimeOutCase{2, 1, 1234, {-2, 0, 0, 0}}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) +
                                    (info.param.drift ? "Drifting" : "");
                         });

TEST_F(GameTest, TimeOutCrashCountsFromTheNextTick) {
    Paint();
    HandleKeyDown(VK_RETURN);
    game.scroll_offset = 1000;
    game.scroll_counter = 3000;
    MoveObstaclesAway();
    // The next paint adds 3 and passes the budget of 4000. This crash arises in a paint, so the
    // tick after it counts as 1.
    game.time_elapsed = 3999;
    EXPECT_TRUE(Paint().small_explosion);
    for (int32_t count = 1; count <= 4; ++count) {
        const Step step = TickThenPaint();
        EXPECT_EQ(step.paint.big_explosion, count == 4) << "crash tick " << count;
    }
}

struct DigitCase {
    int32_t remaining;
    int32_t digits[4];
};

// Division and remainder truncate toward zero, so negative time gives negative digits. For -599
// the units are -599 % 10 = -9, the tens -59 % 10 = -9, the hundreds -5 and the thousands 0.
TEST_F(GameTest, DigitsAreTruncatedPlacesOfTheRemainingTime) {
    const DigitCase cases[] = {{4000, {0, 0, 0, 4}}, {1234, {4, 3, 2, 1}}, {9999, {9, 9, 9, 9}},
                               {0, {0, 0, 0, 0}},    {-2, {-2, 0, 0, 0}},  {-599, {-9, -9, -5, 0}}};
    for (const DigitCase& c : cases) {
        game.time_limit = 5000;
        game.time_elapsed = 5000 - c.remaining;
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(ComputeTimeDigit(p), c.digits[p]) << c.remaining << " digit " << p;
            EXPECT_EQ(game.time_digits[p], c.digits[p]) << c.remaining << " digit " << p;
        }
    }
}

// Level 1, the course scrolled in, the ball just inside the goal mouth.
void ReachTheGoal() {
    Paint();
    HandleKeyDown(VK_RETURN);
    MoveObstaclesAway();
    // Both scroll fields are set together because a running tick works out the offset from the
    // counter.
    game.scroll_counter = 3000;
    game.scroll_offset = 1000;
    game.time_elapsed = 2500;
    game.ball_x = 220;
    game.ball_y = 9;
    // No key is held, so the ball is judged where it was placed. The goal then stays pending until
    // a paint clears it.
    Tick();
    ASSERT_EQ(game.goal_reached, 1);
    ASSERT_EQ(game.crashed, 0);
}

TEST_F(GameTest, StageClearResetsFiveFieldsAndCarriesTheRest) {
    ReachTheGoal();
    const GameState before = game;
    const PaintResult clear = Paint();
    EXPECT_TRUE(clear.clear_banner);
    EXPECT_FALSE(clear.small_explosion);
    EXPECT_EQ(game.goal_reached, 0);
    EXPECT_EQ(game.game_started, 0);
    EXPECT_EQ(game.scroll_offset, 0);
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 620);
    // Neither the goal tick nor the clear advances the counter.
    EXPECT_EQ(game.scroll_counter, 3000);
    // The clock runs before the clear in a paint, while scroll_offset is still 1000, so the
    // clearing paint costs one more step.
    EXPECT_EQ(game.time_elapsed, before.time_elapsed + 3);
    EXPECT_EQ(game.time_limit, 4000);
    EXPECT_EQ(game.obstacles[5].x, before.obstacles[5].x);
    EXPECT_EQ(game.crashed, 0);
    EXPECT_EQ(Repaints(), 1u);  // the clear asks for no repaint of its own

    // The next run starts fully scrolled in, the clock going on from where it stood.
    HandleKeyDown(VK_RETURN);
    // The kept counter takes the offset from 0 to 1000 in this one tick, which lets the clock run
    // again in the paint after it: 2500 + 3 + 3 = 2506.
    Tick();
    EXPECT_EQ(game.scroll_offset, 1000);
    EXPECT_EQ(game.scroll_counter, 3001);
    Paint();
    EXPECT_EQ(game.time_elapsed, before.time_elapsed + 6);
}

TEST_F(GameTest, WaitingPaintTimesOutWhenTheNewLevelsBudgetIsSpent) {
    ReachTheGoal();
    game.time_elapsed = 3996;
    Paint();  // the clear: 3999 used
    // With the scroll back at 0 the clock stands still, but the waiting paint takes over the
    // smaller budget: 3400 - 3999 = -599, so the time is already spent.
    game.speed_divisor = 1;
    const PaintResult waiting = Paint();
    EXPECT_EQ(game.time_limit, 3400);
    EXPECT_TRUE(waiting.small_explosion);
    EXPECT_EQ(game.crashed, 1);
    const int32_t expected[4] = {-9, -9, -5, 0};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(game.time_digits[p], expected[p]);
}

TEST_F(GameTest, GoalAndCrashInOneTickLeaveAStandingCrash) {
    Paint();
    HandleKeyDown(VK_RETURN);
    MoveObstaclesAway();
    // The fields are x, y, x_dir and y_dir. The roamer is heading up, but at y -1000 it turns and
    // moves down in the same step.
    game.obstacles[9] = {221, -1000, 1, 2};
    game.scroll_counter = 3000;
    game.scroll_offset = 1000;
    game.ball_x = 230;
    game.ball_y = 5;
    Tick();  // roamer 9 steps to (222, -999), over the ball in the goal mouth
    ASSERT_EQ(game.crashed, 1);
    ASSERT_EQ(game.goal_reached, 1);

    const PaintResult both = Paint();
    EXPECT_TRUE(both.small_explosion);
    EXPECT_TRUE(both.clear_banner);
    EXPECT_EQ(game.game_started, 0);
    EXPECT_EQ(game.ball_alive, 0);
    EXPECT_FALSE(Paint().small_explosion);  // a waiting paint shows no explosion again

    // Enter starts the run but leaves the crash standing, so ticks advance the crash count and
    // move nothing. Unlike after a plain clear, scroll_offset therefore stays at 0.
    HandleKeyDown(VK_RETURN);
    fake_platform.invalidations.clear();
    for (int32_t count = 1; count <= 12; ++count) {
        const Step step = TickThenPaint();
        EXPECT_EQ(game.crash_ticks, count);
        EXPECT_EQ(step.repaint_asked, count == 4 || count == 10) << "crash tick " << count;
        EXPECT_EQ(step.paint.big_explosion, count == 4) << "crash tick " << count;
    }
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 620);
    EXPECT_EQ(game.scroll_offset, 0);
}

struct PhaseCase {
    const char* phase;
    // Runs in the test body, after SetUp and after the divisor is set, and acts on the global
    // state.
    std::function<void()> enter;
};

const PhaseCase PHASES[] = {
    {"waiting",
     [] {
         Paint();
     }},
    {"running",
     [] {
         Paint();
         HandleKeyDown(VK_RETURN);
         for (int i = 0; i < 50; ++i)
             TickThenPaint();
         // Pressed last, so that drift is on when the reset comes.
         HandleKeyDown(KEY_Z);
     }},
    {"fast scroll",
     [] {
         Paint();
         HandleKeyDown(VK_RETURN);
         HandleKeyDown(KEY_X);
         for (int i = 0; i < 20; ++i)
             TickThenPaint();
     }},
    {"goal reached",
     [] {
         ReachTheGoal();
     }},
    {"after a stage clear",
     [] {
         ReachTheGoal();
         Paint();
     }},
    {"crash pending",
     [] {
         // No paint follows the crash tick, so the small explosion is still due at the reset.
         CrashIntoLeftWall();
     }},
    {"small explosion",
     [] {
         CrashIntoLeftWall();
         Paint();
         Tick();
     }},
    {"big explosion",
     [] {
         CrashIntoLeftWall();
         Paint();
         for (int i = 0; i < 5; ++i)
             TickThenPaint();
     }},
    {"frozen",
     [] {
         CrashIntoLeftWall();
         Paint();
         for (int i = 0; i < 40; ++i)
             TickThenPaint();
     }},
    {"waiting with a standing crash",
     [] {
         ReachTheGoal();
         // The crash is set by hand on top of the pending goal. The paint then clears the stage
         // but not the crash.
         game.crashed = 1;
         game.ball_alive = 0;
         Paint();
     }},
};

class ResetRunTest : public GameTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(ResetRunTest, ReturnsToTheStartScreen) {
    // Keeps the freshly placed obstacles as the expected result of the reset.
    const GameState start = game;
    game.speed_divisor = 2;
    game.app_active = 1;
    GetParam().enter();
    // Read after the phase is entered because ResetRun keeps this field; in the fast scroll phase
    // X has turned it on.
    const int32_t fast_scroll = game.fast_scroll;
    ResetRun();

    EXPECT_EQ(game.speed_divisor, 2);
    EXPECT_EQ(game.app_active, 1);
    EXPECT_EQ(game.fast_scroll, fast_scroll);
    EXPECT_EQ(game.time_limit, 1000);
    EXPECT_EQ(game.game_started, 0);
    EXPECT_EQ(game.ball_alive, 1);
    EXPECT_EQ(game.crashed, 0);
    EXPECT_EQ(game.crash_ticks, 0);
    EXPECT_EQ(game.explosion_stage, 0);
    EXPECT_EQ(game.goal_reached, 0);
    EXPECT_EQ(game.drift_mode, 0);
    EXPECT_EQ(game.ball_x, 40);
    EXPECT_EQ(game.ball_y, 620);
    EXPECT_EQ(game.scroll_offset, 0);
    EXPECT_EQ(game.scroll_counter, 0);
    EXPECT_EQ(game.time_elapsed, 0);
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        EXPECT_EQ(game.obstacles[i].x, start.obstacles[i].x) << "obstacle " << i;
        EXPECT_EQ(game.obstacles[i].y, start.obstacles[i].y) << "obstacle " << i;
        EXPECT_EQ(game.obstacles[i].x_dir, start.obstacles[i].x_dir) << "obstacle " << i;
        EXPECT_EQ(game.obstacles[i].y_dir, start.obstacles[i].y_dir) << "obstacle " << i;
    }
    // A leftover crash or clock would show here as an explosion. This waiting paint also replaces
    // the 1000 with the budget of divisor 2.
    const PaintResult start_screen = Paint();
    EXPECT_FALSE(start_screen.small_explosion);
    EXPECT_EQ(game.time_limit, 3700);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, ResetRunTest, ::testing::ValuesIn(PHASES),
                         [](const auto& info) { return CaseName(info.param.phase); });

}  // namespace
