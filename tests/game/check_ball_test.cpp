/*
 * A table of ball positions is run through CheckBall, which takes no arguments and works on the
 * shared game state. Each row sets the scroll, the drift mode, the ball and at most one obstacle,
 * then the test reads back the crash, alive and goal flags. The rows come in groups around a
 * bound, so a limit that moves by one pixel fails a named case. A separate test checks that flags
 * already set survive a call that finds nothing.
 */
#include "tests/game/game_test_support.h"

namespace {

constexpr int NONE = -1;

struct BallCase {
    const char* what;
    // Added to the stored y of the roamers and obstacle 8 to get their place on the screen. A
    // roamer at y -300 with scroll 500 starts at 200, so a ball at 200 is on the bound and misses,
    // while one at 229 hits.
    int32_t scroll;
    // Nonzero switches the obstacles off but nothing else: the rows still expect row 9, the left
    // wall and the goal to count.
    int32_t drift;
    int obstacle;  // the one obstacle left in play, or NONE
    // For obstacles 0 and 5 the tested bounds lie 6 before and 36 past the stored position. With x
    // 100 the ball hits from 95 to 135 and misses at 94 and 136. Obstacle 0 ignores its stored y,
    // which is why the row with 999 there still expects a hit at 115.
    Obstacle placed;
    int32_t ball_x;
    // At scroll 1000 the goal needs a value below 10. One more step of scroll moves that line down
    // by one, so 10 itself counts at 1001.
    int32_t ball_y;
    // Covers two flags that must change together: crashed becomes 1 and ball_alive becomes 0.
    bool crashes;
    // Independent of crashes. A roamer at y -1000 with scroll 1000 sits at the top of the screen,
    // so a ball at 230, 5 hits it and reaches the goal in the same call.
    bool reaches_goal;
};

// Each band is open: the first and last value inside hit, the bounds themselves do not.
const BallCase BALL_CASES[] = {
    {"start point", 0, 0, NONE, {}, 40, 620, false, false},
    {"row 1 right end inside", 500, 0, NONE, {}, 385, 475, true, false},
    {"row 1 right end outside", 500, 0, NONE, {}, 386, 475, false, false},
    {"row 1 top bound", 500, 0, NONE, {}, 100, 454, false, false},
    {"row 1 top inside", 500, 0, NONE, {}, 100, 455, true, false},
    {"row 1 bottom inside", 500, 0, NONE, {}, 100, 495, true, false},
    {"row 1 bottom bound", 500, 0, NONE, {}, 100, 496, false, false},
    {"row 2 left end outside", 500, 0, NONE, {}, 74, 365, false, false},
    {"row 2 left end inside", 500, 0, NONE, {}, 75, 365, true, false},
    {"row 9 in drift mode", 1000, 1, NONE, {}, 100, 100, true, false},
    {"obstacle 0 left bound", 0, 0, 0, {100, 100, 1, 0}, 94, 115, false, false},
    {"obstacle 0 left inside", 0, 0, 0, {100, 100, 1, 0}, 95, 115, true, false},
    {"obstacle 0 right inside", 0, 0, 0, {100, 100, 1, 0}, 135, 115, true, false},
    {"obstacle 0 right bound", 0, 0, 0, {100, 100, 1, 0}, 136, 115, false, false},
    {"slider uses its fixed offset", 0, 0, 0, {100, 999, 1, 0}, 115, 115, true, false},
    {"obstacle 0 in drift mode", 0, 1, 0, {100, 100, 1, 0}, 115, 115, false, false},
    {"obstacle 5 top bound", 0, 0, 5, {100, 300, 1, 1}, 115, 294, false, false},
    {"obstacle 5 top inside", 0, 0, 5, {100, 300, 1, 1}, 115, 295, true, false},
    {"obstacle 5 bottom bound", 0, 0, 5, {100, 300, 1, 1}, 115, 336, false, false},
    {"obstacle 8 follows the scroll", 500, 0, 8, {100, -200, 0, 1}, 115, 315, true, false},
    {"obstacle 8 in drift mode", 500, 1, 8, {100, -200, 0, 1}, 115, 315, false, false},
    {"roamer left bound", 500, 0, 9, {221, -300, 1, 1}, 221, 215, false, false},
    {"roamer left inside", 500, 0, 9, {221, -300, 1, 1}, 222, 215, true, false},
    {"roamer right inside", 500, 0, 9, {221, -300, 1, 1}, 250, 215, true, false},
    {"roamer right bound", 500, 0, 9, {221, -300, 1, 1}, 251, 215, false, false},
    {"roamer top bound", 500, 0, 10, {221, -300, 1, 1}, 230, 200, false, false},
    {"roamer bottom inside", 500, 0, 11, {221, -300, 1, 1}, 230, 229, true, false},
    {"left wall out", 0, 0, NONE, {}, 26, 400, true, false},
    {"left wall in", 0, 0, NONE, {}, 27, 400, false, false},
    {"right wall in", 0, 0, NONE, {}, 433, 400, false, false},
    {"right wall out", 0, 0, NONE, {}, 434, 400, true, false},
    {"walls count in drift mode", 0, 1, NONE, {}, 26, 400, true, false},
    {"bottom edge in", 1000, 0, NONE, {}, 40, 651, false, false},
    {"bottom edge out", 1000, 0, NONE, {}, 40, 652, true, false},
    {"bottom edge out at scroll 0", 0, 0, NONE, {}, 40, 652, true, false},
    {"entrance gap", 0, 0, NONE, {}, 72, 634, false, false},
    {"bottom wall", 0, 0, NONE, {}, 73, 634, true, false},
    {"on the bottom wall line", 0, 0, NONE, {}, 73, 633, false, false},
    {"goal row left out", 1000, 0, NONE, {}, 184, 15, true, false},
    {"goal row left open", 1000, 0, NONE, {}, 185, 15, false, false},
    {"goal row right open", 1000, 0, NONE, {}, 267, 15, false, false},
    {"goal row right out", 1000, 0, NONE, {}, 268, 15, true, false},
    {"below the goal row line", 1000, 0, NONE, {}, 100, 20, false, false},
    {"goal left bound", 1000, 0, NONE, {}, 186, 5, false, false},
    {"goal left inside", 1000, 0, NONE, {}, 187, 5, false, true},
    {"goal right inside", 1000, 0, NONE, {}, 265, 5, false, true},
    {"goal right bound", 1000, 0, NONE, {}, 266, 5, false, false},
    {"goal line", 1000, 0, NONE, {}, 220, 10, false, false},
    {"goal after a lower stop", 1001, 0, NONE, {}, 220, 10, false, true},
    {"roamer in the goal mouth", 1000, 0, 9, {221, -1000, 1, 2}, 230, 5, true, true},
    {"roamer in the goal mouth, drifting", 1000, 1, 9, {221, -1000, 1, 2}, 230, 5, false, true},
};

class CheckBallTest : public GameTest, public ::testing::WithParamInterface<BallCase> {};

TEST_P(CheckBallTest, FindsHitsBoundsAndGoal) {
    const BallCase& c = GetParam();
    // Must come before the row's own obstacle is placed, or that one would be moved away too. It
    // also keeps the other obstacles from causing a hit the row does not expect.
    MoveObstaclesAway();
    if (c.obstacle != NONE) game.obstacles[c.obstacle] = c.placed;
    game.game_started = 1;
    game.scroll_offset = c.scroll;
    game.drift_mode = c.drift;
    game.ball_x = c.ball_x;
    game.ball_y = c.ball_y;
    CheckBall();
    EXPECT_EQ(game.crashed, c.crashes ? 1 : 0);
    // The test body never sets ball_alive, so a row without a crash relies on the fixture starting
    // with a live ball.
    EXPECT_EQ(game.ball_alive, c.crashes ? 0 : 1);
    EXPECT_EQ(game.goal_reached, c.reaches_goal ? 1 : 0);
}

// Test names must be unique and free of spaces and punctuation, so two descriptions that CaseName
// turns into the same name would clash.
INSTANTIATE_TEST_SUITE_P(Ball, CheckBallTest, ::testing::ValuesIn(BALL_CASES),
                         [](const auto& info) { return CaseName(info.param.what); });

// The three flags start at the values a hit and a goal would leave. CheckBall may only set them,
// so clearing them is up to other code, such as a reset.
TEST_F(GameTest, CheckBallNeverClearsAFlag) {
    MoveObstaclesAway();
    game.crashed = 1;
    game.ball_alive = 0;
    game.goal_reached = 1;
    CheckBall();  // the ball at its start point is neither out nor in the goal
    EXPECT_EQ(game.crashed, 1);
    EXPECT_EQ(game.ball_alive, 0);
    EXPECT_EQ(game.goal_reached, 1);
}

}  // namespace
