// The ghost's path from a trace: the first run's ball, a point at its start key and one a game
// tick, at the same course position whatever the picture's scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/platform_calls.h"
#include "records/ghost_path.h"
#include "replay/json_trace.h"

namespace {

std::string Line(const char* ev, int started, int x, int y, int scroll, int crashed = 0) {
    return std::string("{\"ev\":\"") + ev +
           "\",\"w\":0,\"t\":0,\"p\":0,\"game_started\":" + std::to_string(started) +
           ",\"ball_alive\":1,\"ball_x\":" + std::to_string(x) +
           ",\"ball_y\":" + std::to_string(y) + ",\"crashed\":" + std::to_string(crashed) +
           ",\"scroll_offset\":" + std::to_string(scroll) + "}\n";
}

TEST(GhostPathTest, FollowsTheFirstRunTickByTickOnTheCourse) {
    GhostPath path;
    path.Read(Line("tick", 0, 1, 1, 0) + Line("key", 1, 40, 620, 0) + Line("paint", 1, 40, 620, 0) +
              Line("tick", 1, 42, 610, 2) + Line("timer", 1, 44, 600, 4) +
              Line("tick", 0, 44, 600, 4) + Line("key", 1, 9, 9, 0) + Line("tick", 1, 9, 9, 0));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(path.At(0, 0, &x, &y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 620);
    // Two ticks in, on a picture scrolled by 10 rather than the run's 4.
    ASSERT_TRUE(path.At(2, 10, &x, &y));
    EXPECT_EQ(x, 44);
    EXPECT_EQ(y, 606);
    EXPECT_FALSE(path.At(3, 0, &x, &y)) << "the run had ended; the next one is not its";
    EXPECT_FALSE(path.At(-1, 0, &x, &y));
}

TEST(GhostPathTest, EndsAtTheCrashAndSkipsLinesThatAreNotTheTrace) {
    GhostPath path;
    path.Read("{\"level\":1,\"outcome\":\"crash\"}\n" + Line("key", 1, 40, 620, 0) +
              Line("tick", 1, 40, 610, 0) + Line("tick", 1, 40, 600, 0, 1) +
              Line("tick", 1, 40, 590, 0, 1));
    int x = 0;
    int y = 0;
    EXPECT_TRUE(path.At(1, 0, &x, &y));
    EXPECT_FALSE(path.At(2, 0, &x, &y));
    GhostPath none;
    none.Read("not a trace\n");
    EXPECT_TRUE(none.Empty());
}

// The page follows the run as it is played; the window reads its trace afterwards: the same
// points either way.
TEST(GhostPathTest, FollowingTheMessagesGivesThePathOfTheirTrace) {
    GameState state;
    JsonTrace trace(state);
    GhostPath followed;
    struct Step {
        std::uint32_t message;
        bool loop_tick;
        std::int32_t started, x, y, scroll, crashed;
    };
    const Step steps[] = {
        {WM_TIMER, true, 0, 1, 1, 0, 0},     {WM_KEYDOWN, false, 1, 40, 620, 0, 0},
        {WM_PAINT, false, 1, 40, 620, 0, 0}, {WM_TIMER, true, 1, 42, 610, 2, 0},
        {WM_KEYUP, false, 1, 42, 610, 2, 0}, {WM_TIMER, false, 1, 44, 600, 4, 0},
        {WM_TIMER, true, 1, 46, 590, 6, 1},  {WM_KEYDOWN, false, 1, 9, 9, 0, 0},
        {WM_TIMER, true, 1, 9, 9, 0, 0},
    };
    std::int64_t loop_ticks = 0;
    for (const Step& step : steps) {
        state.game_started = step.started;
        state.ball_x = step.x;
        state.ball_y = step.y;
        state.scroll_offset = step.scroll;
        state.crashed = step.crashed;
        if (step.loop_tick) ++loop_ticks;
        const HandledMessage handled{step.message, 0, step.loop_tick, loop_ticks, 0};
        trace.Write(handled);
        followed.MessageHandled(handled, state);
    }
    GhostPath read;
    read.Read(trace.Text());
    EXPECT_EQ(followed.Flat(), read.Flat());
    EXPECT_EQ(followed.Flat(), (std::vector<std::int32_t>{40, 620, 42, 608, 44, 596}));
}

}  // namespace
