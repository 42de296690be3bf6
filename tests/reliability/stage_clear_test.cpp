// The whole course played through to the goal mouth by the real program: the route the soak
// relies on reaches the goal, and the paint after it makes the partial reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

// The offset of 3 steps over the key's two quotes and its colon, so atoll starts at the number. A
// key that is absent gives -999999, which none of the checks below expects.
long long Field(const std::string& line, const std::string& key) {
    std::size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -999999 : std::atoll(line.c_str() + at + key.size() + 3);
}

TEST(StageClearTest, TheRouteReachesTheGoalAndThePaintAfterResetsTheRun) {
    ScratchFolder scratch("reliability");
    const std::string replay = RELIABILITY_REPLAYS "/stage-clear.replay";
    ProgramRun run =
        RunIn(scratch.path, VELKOR2_PROGRAM, "--headless --replay '" + replay + "' --trace -");
    ASSERT_EQ(run.status, 0) << run.err;
    std::stringstream trace(run.out);
    std::string line, goal, after_goal;
    long long crashes = 0;
    while (std::getline(trace, line)) {
        // A line without the field adds -999999, so the sum is 0 only if the trace carries
        // "crashed" as well as showing no crash.
        crashes += Field(line, "crashed");
        // This test comes before the one that sets goal. In the other order the goal line itself
        // would be taken as the line after it.
        if (!goal.empty() && after_goal.empty()) after_goal = line;
        if (goal.empty() && Field(line, "goal_reached") == 1) goal = line;
    }
    EXPECT_EQ(crashes, 0);
    ASSERT_FALSE(goal.empty()) << "the goal was never reached";
    EXPECT_NE(goal.find("\"ev\":\"tick\",\"w\":0,\"t\":2973,"), std::string::npos) << goal;
    EXPECT_EQ(Field(goal, "game_started"), 1);
    // With scroll_offset at 1000 the ball must be above y 10, at the top edge of the playfield.
    EXPECT_LT(Field(goal, "ball_y"), Field(goal, "scroll_offset") - 990);

    // If the goal line were the last of the trace, after_goal would be empty and the test would
    // stop here.
    ASSERT_NE(after_goal.find("\"ev\":\"paint\""), std::string::npos) << after_goal;
    // The reset is partial: scroll_counter keeps 2973, the "t" of the goal tick, while the ball,
    // the scroll and the elapsed time go back to their start values.
    const struct {
        const char* field;
        long long value;
    } reset[] = {{"goal_reached", 0}, {"game_started", 0}, {"scroll_offset", 0},
                 {"ball_x", 40},      {"ball_y", 620},     {"scroll_counter", 2973},
                 {"ball_alive", 1},   {"time_elapsed", 0}};
    for (const auto& expected : reset)
        EXPECT_EQ(Field(after_goal, expected.field), expected.value) << expected.field;
}

}  // namespace
