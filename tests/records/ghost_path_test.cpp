// The ghost's path from a trace: the first run's ball, a point at its start key and one a game
// tick, at the same course position whatever the picture's scroll.
#include <gtest/gtest.h>

#include <string>

#include "records/ghost_path.h"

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

}  // namespace
