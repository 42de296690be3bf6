// Each level's committed route, played by the real program: the ball stays whole on the screen
// on every line of the trace, the goal is reached, and the shot after it shows the clear banner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "linux/demo_routes.h"
#include "tests/resources/bmp_reader.h"
#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr int BANNER_X = 150;
constexpr int BANNER_Y = 50;
constexpr int BALL_HALF = 7;  // the 15 x 15 ball is drawn from its centre less 7

long long Field(const std::string& line, const std::string& key) {
    std::size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -999999 : std::atoll(line.c_str() + at + key.size() + 3);
}

class RouteTest : public testing::TestWithParam<int> {};

TEST_P(RouteTest, TheBallStaysOnTheScreenToTheGoalAndTheClearBannerShows) {
    const ScratchFolder scratch("route");
    ASSERT_FALSE(scratch.path.empty());
    const std::string replay = DEMO_ROUTES "/clear-level-" + std::to_string(GetParam()) + ".replay";
    const ProgramRun run = RunIn(scratch.path, VELKOR2_PROGRAM,
                                 "--headless --replay '" + replay + "' --trace - --shots .");
    ASSERT_EQ(run.status, 0) << run.err;

    std::stringstream trace(run.out);
    std::string line;
    int lines = 0, goals = 0;
    while (std::getline(trace, line)) {
        ++lines;
        ASSERT_EQ(Field(line, "ball_alive"), 1) << line;
        ASSERT_EQ(Field(line, "crashed"), 0) << line;
        const long long x = Field(line, "ball_x"), y = Field(line, "ball_y");
        ASSERT_TRUE(x >= BALL_HALF && x < 460 - BALL_HALF && y >= BALL_HALF && y < 660 - BALL_HALF)
            << line;
        if (Field(line, "goal_reached") == 1) {
            ++goals;
            EXPECT_NE(line.find("\"ev\":\"tick\""), std::string::npos) << line;
            // At the level chosen, with the budget of that level.
            EXPECT_EQ(Field(line, "speed_divisor"), 4 - GetParam()) << line;
            EXPECT_EQ(Field(line, "time_limit"), 3100 + 300 * (4 - GetParam())) << line;
        }
    }
    EXPECT_GT(lines, 1000);
    EXPECT_EQ(goals, 1);

    Picture shot;
    std::string error;
    ASSERT_TRUE(ReadPng(scratch.path + "/shot-0001.png", &shot, &error)) << error;
    BmpFile banner, mask;
    ASSERT_EQ(ReadBmp4(VELKOR2_RESOURCE_DIR "/114-clear-banner.bmp", banner), "");
    ASSERT_EQ(ReadBmp4(VELKOR2_RESOURCE_DIR "/115-clear-banner-mask.bmp", mask), "");
    // Where the mask is black the banner's own pixels are drawn.
    int banner_pixels = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.palette[mask.at(x, y)] == 0) {
                ++banner_pixels;
                ASSERT_EQ(shot.At(BANNER_X + x, BANNER_Y + y), banner.palette[banner.at(x, y)])
                    << x << "," << y;
            }
    EXPECT_GT(banner_pixels, 500);
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteTest, testing::Values(1, 2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(DemoRouteTest, TheProgramHasEachCommittedRouteBuiltIn) {
    for (int level = 1; level <= 3; ++level) {
        const std::string route =
            FileText(DEMO_ROUTES "/clear-level-" + std::to_string(level) + ".replay");
        ASSERT_FALSE(route.empty()) << level;
        EXPECT_TRUE(DemoRoute(level) == route) << level;
    }
    EXPECT_TRUE(DemoRoute(0).empty());
    EXPECT_TRUE(DemoRoute(4).empty());
}

}  // namespace
