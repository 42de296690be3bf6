// Frames of the run's phases: the crash with its two explosions, the time-out paint and the
// stage clear.
#include "tests/render/render_test_support.h"

#include "winapi/gdi/client_surface.h"

namespace {

class PhaseFramesTest : public FrameTest {
  protected:
    // A run crashed at (25, 300): the explosions reach over the left wall.
    void Crash() {
        game.game_started = 1;
        game.ball_x = 25;
        game.ball_y = 300;
        game.ball_alive = 0;
        game.crashed = 1;
    }
    // A run at the end of the scroll, painted with the ball out of the picture.
    void PaintScrolledInCourse() {
        game.game_started = 1;
        game.scroll_offset = 1000;
        game.ball_x = -100;
        Paint();
    }
    Picture Explosion() const { return Window(10, 285, 30, 30); }
    Picture Digits() const { return Window(484, 100, 64, 27); }
};

TEST_F(PhaseFramesTest, CrashShowsSmallThenBigExplosionCentredOnTheBall) {
    Crash();
    game.explosion_stage = 1;  // nothing of the crash is drawn in this state
    Paint();
    const Picture course = Explosion();
    EXPECT_EQ(course.At(20, 15), 0u) << "no ball";

    game.explosion_stage = 0;
    Paint();
    ExpectMaskedOver(course, 10, 285, 111, 110, 30, 30);
    EXPECT_EQ(game.explosion_stage, 1);

    Paint();  // a repaint between the explosions takes the small one away
    ExpectShows(10, 285, course, 30, 30);

    game.crash_ticks = 4;
    Paint();
    ExpectMaskedOver(course, 10, 285, 109, 108, 30, 30);
    EXPECT_EQ(game.explosion_stage, 2);

    Paint();
    ExpectShows(10, 285, course, 30, 30);
}

TEST_F(PhaseFramesTest, DigitsStayAsLastDrawnWhileTheBallIsDead) {
    game.game_started = 1;
    game.time_limit = 1234;
    Paint();
    const Picture alive = Digits();
    game.time_limit = 4321;
    Crash();
    Paint();
    ExpectShows(484, 100, alive, 64, 27);

    // Once the window is erased, as when it is uncovered, the area stays white.
    FillClientSurface(fake_platform.client, WHITE_RGB);
    Paint();
    ExpectAll(484, 100, 64, 27, WHITE_RGB);
    ExpectShows(485, 82, ResourcePicture(126), 70, 15);
}

TEST_F(PhaseFramesTest, ClockRunningOutDrawsDigitsOnceMoreWithTheSmallExplosion) {
    PaintScrolledInCourse();
    const Picture course = Window(25, 605, 30, 30);
    game.time_elapsed = 3999;  // a step of 3 passes the budget of 4000: remaining -2
    game.ball_x = 40;
    FillClientSurface(fake_platform.client, WHITE_RGB);
    Paint();
    for (int i = 0; i < 3; ++i)
        ExpectShows(484 + 16 * i, 100, ResourcePicture(116), 16, 27);
    ExpectAll(532, 100, 16, 27, WHITE_RGB);  // a negative units digit has no picture
    EXPECT_EQ(game.crashed, 1);
    ExpectMaskedOver(course, 25, 605, 111, 110, 30, 30);
}

TEST_F(PhaseFramesTest, ClearBannerFrameIsFollowedByTheStartScreen) {
    PaintScrolledInCourse();
    const Picture course = Window(0, 0, 460, 660);

    game.ball_x = 230;  // in the goal mouth
    game.ball_y = 5;
    game.goal_reached = 1;
    Paint();
    // Only the banner differs from the course: no ball and no start banner.
    Picture banner_before{180, 25, {}};
    for (int y = 50; y < 75; ++y)
        for (int x = 150; x < 330; ++x)
            banner_before.pixels.push_back(course.At(x, y));
    ExpectMaskedOver(banner_before, 150, 50, 115, 114, 180, 25);
    Picture shown = Window(0, 0, 460, 660);
    for (int y = 0; y < 660; ++y)
        for (int x = 0; x < 460; ++x)
            if (y < 50 || y >= 75 || x < 150 || x >= 330) {
                ASSERT_EQ(shown.At(x, y), course.At(x, y)) << x << "," << y;
            }
    EXPECT_EQ(game.game_started, 0);
    EXPECT_EQ(game.goal_reached, 0);
    EXPECT_EQ(game.scroll_offset, 0);

    Paint();
    Picture black{15, 15, std::vector<std::uint32_t>(225, 0)};
    ExpectMaskedOver(black, 33, 613, 107, 106, 15, 15);
    ExpectShows(80, 640, ResourcePicture(105), 20, 20);
    Picture sprite = ResourcePicture(112);
    ExpectShows(150, 50, sprite, 100, 30);  // left of obstacle 4 the banner lies on the floor
}

}  // namespace
