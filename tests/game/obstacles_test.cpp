/*
 * Checks how MoveObstacles moves obstacles 0 to 8, which swing, bounce or wrap within limits, and
 * the roamers 9 to 11, which wander the upper course. Tests put a divisor, a scroll offset or an
 * obstacle into the global game and call MoveObstacles directly, so ball, keys and clock take no
 * part. Long runs establish limits and schedules, while single steps pin down how turning, jumping
 * and moving combine. Roamers stand still below a scroll threshold, so their tests set
 * scroll_offset before the first step.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/course.h"
#include "tests/game/game_test_support.h"

namespace {

// Returns a reference to the field itself; a letter other than x selects y.
int32_t& Axis(Obstacle& obstacle, char axis) {
    return axis == 'x' ? obstacle.x : obstacle.y;
}

TEST_F(GameTest, ObstacleZeroReachesItsHighLimitOnStep185) {
    for (int step = 0; step < 185; ++step)
        MoveObstacles();
    EXPECT_EQ(game.obstacles[0].x, 390);
    // The turn costs no extra step: the block goes from 390 straight to 388.
    MoveObstacles();
    EXPECT_EQ(game.obstacles[0].x, 388);
}

// At level 1 every step divides the way to each limit, so each block settles into a swing
// between exactly its two limits; at level 3 the overshoot shows.
struct SwingCase {
    // A longer step carries a block past the place where it turns: obstacle 1 swings from 200 to
    // 300 at divisor 3, but from 199 to 304 at divisor 1.
    int32_t divisor;
    int index;
    char axis;
    int32_t low;
    int32_t high;
};

class SwingTest : public GameTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingTest, SettlesBetweenItsLimits) {
    const SwingCase& c = GetParam();
    game.speed_divisor = c.divisor;
    // Lets a block that starts outside its limits travel into them first, so that its start
    // position does not count among the extremes measured below.
    for (int step = 0; step < 1000; ++step)
        MoveObstacles();
    int32_t low = Axis(game.obstacles[c.index], c.axis);
    int32_t high = low;
    for (int step = 0; step < 1000; ++step) {
        MoveObstacles();
        low = std::min(low, Axis(game.obstacles[c.index], c.axis));
        high = std::max(high, Axis(game.obstacles[c.index], c.axis));
    }
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SwingTest,
    ::testing::Values(SwingCase{3, 0, 'x', 300, 390}, SwingCase{3, 1, 'x', 200, 300},
                      SwingCase{3, 2, 'x', 20, 150}, SwingCase{3, 3, 'x', 50, 150},
                      SwingCase{3, 4, 'x', 250, 310}, SwingCase{3, 5, 'x', 20, 210},
                      SwingCase{3, 5, 'y', 74, 206}, SwingCase{3, 6, 'x', 20, 409},
                      SwingCase{3, 6, 'y', -228, -182}, SwingCase{3, 7, 'x', 20, 80},
                      SwingCase{3, 7, 'y', -448, -292}, SwingCase{3, 8, 'x', 1, 410},
                      SwingCase{3, 8, 'y', -558, -512}, SwingCase{1, 0, 'x', 300, 391},
                      SwingCase{1, 1, 'x', 199, 304}),
    [](const auto& info) {
        // The axis letter keeps the names unique, because obstacles 5 to 8 occur once for x and
        // once for y.
        return "Divisor" + std::to_string(info.param.divisor) + "Block" +
               std::to_string(info.param.index) + char(std::toupper(info.param.axis));
    });

// In x_dir 1 is right and 2 is left; in y_dir 1 is down and 2 is up. Obstacle 1 at x 150 lies
// below its swing of 200 to 300, so it turns from 2 to 1 and reaches 152 in one step. A wrapper's
// landing place depends on the divisor because the move follows the jump: obstacle 6 lands on 409
// at divisor 3 and on 407 at divisor 1.
struct FirstStepCase {
    int32_t divisor;
    int index;
    Obstacle before;
    Obstacle after;
};

class FirstStepTest : public GameTest, public ::testing::WithParamInterface<FirstStepCase> {};

TEST_P(FirstStepTest, TurnsOrWrapsAsItMoves) {
    const FirstStepCase& c = GetParam();
    game.speed_divisor = c.divisor;
    game.obstacles[c.index] = c.before;
    MoveObstacles();
    const Obstacle& o = game.obstacles[c.index];
    EXPECT_EQ(o.x, c.after.x);
    EXPECT_EQ(o.y, c.after.y);
    EXPECT_EQ(o.x_dir, c.after.x_dir);
    EXPECT_EQ(o.y_dir, c.after.y_dir);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FirstStepTest,
                         ::testing::Values(
                             // a start direction against the limits is corrected at once
                             FirstStepCase{3, 1, {150, 150, 2, 0}, {152, 150, 1, 0}},
                             FirstStepCase{3, 2, {300, -120, 1, 0}, {298, -120, 2, 0}},
                             // outside its limits a block first travels to them
                             FirstStepCase{3, 3, {400, 300, 2, 0}, {398, 300, 2, 0}},
                             FirstStepCase{3, 7, {80, -148, 2, 2}, {78, -150, 2, 2}},
                             // the wrappers jump and move in the same step
                             FirstStepCase{3, 6, {20, -224, 0, 1}, {409, -223, 0, 1}},
                             FirstStepCase{1, 6, {20, -224, 0, 1}, {407, -223, 0, 1}},
                             FirstStepCase{3, 8, {410, -550, 0, 1}, {1, -549, 0, 1}},
                             FirstStepCase{1, 8, {415, -550, 0, 1}, {3, -549, 0, 1}},
                             // the bouncers' steps: 5 / d sideways and down for obstacle 5
                             FirstStepCase{2, 5, {20, 74, 1, 1}, {22, 76, 1, 1}},
                             FirstStepCase{1, 5, {210, 206, 1, 1}, {205, 201, 2, 2}}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) + "Block" +
                                    std::to_string(info.param.index);
                         });

// Each roamer is tried one below its threshold and exactly on it, such as 399 and 400 for obstacle
// 9.
struct ActivationCase {
    int index;
    int32_t scroll_offset;
    bool moves;
};

class RoamerActivationTest : public GameTest,
                             public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(RoamerActivationTest, MovesOnlyFromItsThreshold) {
    const ActivationCase& c = GetParam();
    game.scroll_offset = c.scroll_offset;
    MoveObstacles();
    // A roamer waits at y -1000 and its first active step takes it to -999, so y alone tells
    // whether it moved.
    const bool moved = game.obstacles[c.index].y != -1000;
    EXPECT_EQ(moved, c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, RoamerActivationTest,
    ::testing::Values(ActivationCase{9, 399, false}, ActivationCase{9, 400, true},
                      ActivationCase{10, 649, false}, ActivationCase{10, 650, true},
                      ActivationCase{11, 899, false}, ActivationCase{11, 900, true},
                      ActivationCase{11, 1001, true}),
    [](const auto& info) {
        return "Block" + std::to_string(info.param.index) + "AtScroll" +
               std::to_string(info.param.scroll_offset);
    });

// The sideways step is 3 / divisor in whole numbers, so divisors 3 and 2 both give 1 and divisor 1
// gives 3. After 52 steps x is 221 + 52 = 273 or 221 + 156 = 377. The vertical step is 1 in all
// cases: 51 rows down to -949, then one up to -950.
struct RoamerPathCase {
    int32_t divisor;
    int steps;
    Obstacle expected;
};

class RoamerPathTest : public GameTest, public ::testing::WithParamInterface<RoamerPathCase> {};

TEST_P(RoamerPathTest, IsWhereItsPathLeadsIt) {
    const RoamerPathCase& c = GetParam();
    game.speed_divisor = c.divisor;
    game.scroll_offset = 1000;
    for (int step = 0; step < c.steps; ++step)
        MoveObstacles();
    // All three start at the same point, and an offset of 1000 is past every threshold, so one
    // expectation serves them all.
    for (int i = 9; i < 12; ++i) {
        const Obstacle& o = game.obstacles[i];
        EXPECT_EQ(o.x, c.expected.x) << "roamer " << i;
        EXPECT_EQ(o.y, c.expected.y) << "roamer " << i;
        EXPECT_EQ(o.x_dir, c.expected.x_dir) << "roamer " << i;
        EXPECT_EQ(o.y_dir, c.expected.y_dir) << "roamer " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, RoamerPathTest,
                         ::testing::Values(RoamerPathCase{3, 1, {222, -999, 1, 1}},
                                           RoamerPathCase{2, 1, {222, -999, 1, 1}},
                                           RoamerPathCase{1, 1, {224, -999, 1, 1}},
                                           RoamerPathCase{3, 52, {273, -950, 1, 2}},
                                           RoamerPathCase{2, 52, {273, -950, 1, 2}},
                                           RoamerPathCase{1, 52, {377, -950, 1, 2}}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor) + "After" +
                                    std::to_string(info.param.steps) + "Steps";
                         });

// Pixel rows a roamer's square shares with block row `row` (0 when apart).
int32_t OverlapRows(const Obstacle& roamer, int row) {
    const BlockRow& r = BLOCK_ROWS[row];
    // The last pixel column that belongs to the row, hence the - 1.
    const int32_t row_right = r.x + BLOCK_ROW_TILES * BLOCK_TILE_SIZE - 1;
    if (roamer.x + BLOCK_TILE_SIZE - 1 < r.x || roamer.x > row_right) return 0;
    // Both squares are one tile high, so the shared rows run from the lower top edge to the higher
    // bottom edge, both included. A roamer at r.offset + BLOCK_TILE_SIZE - 1 shares exactly 1 row.
    // Squares further apart would give a negative count without the final max.
    const int32_t top = std::max(roamer.y, r.offset);
    const int32_t bottom = std::min(roamer.y, r.offset) + BLOCK_TILE_SIZE - 1;
    return std::max(0, bottom - top + 1);
}

// Holds the step of the first respawn and the distance between later ones. The two can differ
// because a respawn restores the position but keeps the heading, so a later pass may set out in
// another direction. Divisors 3 and 2 share their numbers since both move 1 pixel sideways.
struct RespawnCase {
    int32_t divisor;
    int first;
    int period;
};

class RoamerRespawnTest : public GameTest, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(RoamerRespawnTest, RespawnsOnScheduleAndStaysInTheUpperCourse) {
    const RespawnCase& c = GetParam();
    game.speed_divisor = c.divisor;
    game.scroll_offset = 1000;
    // Ends on the fourth respawn: for divisor 1 that is 4714 + 3 * 4714 = 18856.
    const int steps = c.first + 3 * c.period;
    std::vector<int> respawns;
    for (int step = 1; step <= steps; ++step) {
        const Obstacle before = game.obstacles[9];
        MoveObstacles();
        const Obstacle& o = game.obstacles[9];
        // The position before the step is needed too, so that a roamer already in the top row is
        // not taken for one that has just come back.
        if (o.y == -1000 && o.x == 221 && before.y != -1000) {
            respawns.push_back(step);
            // A respawn has to start from the lowest y a roamer may have, not from somewhere
            // further up the course.
            ASSERT_EQ(before.y, -341) << "step " << step;
        }
        ASSERT_GE(o.y, -1000) << "step " << step;
        ASSERT_LE(o.y, -341) << "step " << step;
        ASSERT_GE(o.x, 20) << "step " << step;
        ASSERT_LE(o.x, 410) << "step " << step;
        for (int row = 0; row < BLOCK_ROW_COUNT; ++row) {
            // One shared pixel row counts as touching and is allowed; more would mean the roamer
            // had entered the blocks.
            ASSERT_LE(OverlapRows(o, row), 1) << "step " << step << " row " << row + 1;
        }
    }
    const std::vector<int> expected = {c.first, c.first + c.period, c.first + 2 * c.period,
                                       c.first + 3 * c.period};
    EXPECT_EQ(respawns, expected);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, RoamerRespawnTest,
                         ::testing::Values(RespawnCase{3, 16702, 9598}, RespawnCase{2, 16702, 9598},
                                           RespawnCase{1, 4714, 4714}),
                         [](const auto& info) {
                             return "Divisor" + std::to_string(info.param.divisor);
                         });

TEST_F(GameTest, RoamerLeavingRowFoursGapGoesBackToTheGoalMouthWithItsHeading) {
    game.scroll_offset = 1000;
    // Heads left and down from the lowest y. The step ends exactly on the start point with no move
    // added, and both directions survive.
    game.obstacles[10] = {30, -341, 2, 1};
    MoveObstacles();
    const Obstacle& o = game.obstacles[10];
    EXPECT_EQ(o.x, 221);
    EXPECT_EQ(o.y, -1000);
    EXPECT_EQ(o.x_dir, 2);
    EXPECT_EQ(o.y_dir, 1);
}

TEST_F(GameTest, UnderRowSixARoamerTurnsUpOnlyFromX54) {
    struct {
        int32_t x_before;
        int32_t y_dir_after;
        int32_t y_after;
    } const cases[] = {{54, 1, -561}, {55, 2, -563}};
    // Roamer 9 needs an offset of at least 400 to move. Each case moves 1 pixel left: from 55 it
    // arrives at 54 and turns up to -563, while from 54 it arrives at 53 and goes on down to -561.
    game.scroll_offset = 1000;
    for (const auto& c : cases) {
        game.obstacles[9] = {c.x_before, -562, 2, 1};  // moving down and left, just under row 6
        MoveObstacles();
        EXPECT_EQ(game.obstacles[9].x, c.x_before - 1);
        EXPECT_EQ(game.obstacles[9].y_dir, c.y_dir_after) << "from x " << c.x_before;
        EXPECT_EQ(game.obstacles[9].y, c.y_after) << "from x " << c.x_before;
    }
}

}  // namespace
