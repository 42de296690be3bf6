// The start screen of each level: panel, course at scroll 0, ball and start banner.
#include "tests/render/render_test_support.h"

#include "winapi/gdi/client_surface.h"

namespace {

class StartScreenTest : public FrameTest {};

TEST_F(StartScreenTest, EachLevelShowsItsCaptionAndBudget) {
    struct Case {
        int speed_divisor;
        int digits[4];  // thousands first, as read
        int caption_id;
    };
    const Case cases[] = {{3, {4, 0, 0, 0}, 127}, {2, {3, 7, 0, 0}, 128}, {1, {3, 4, 0, 0}, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed_divisor);
        FillClientSurface(fake_platform.client, WHITE_RGB);
        game.speed_divisor = c.speed_divisor;
        Paint();
        for (int i = 0; i < 4; ++i)
            ExpectShows(484 + 16 * i, 100, ResourcePicture(116 + c.digits[i]), 16, 27);
        Picture caption = ResourcePicture(c.caption_id);
        ExpectShows(485, 50, caption, caption.width, 15);
        // Past a narrower caption's edge the window keeps its background.
        ExpectAll(485 + caption.width, 50, 70 - caption.width, 15, WHITE_RGB);
        ExpectAll(485, 65, 70, 17, WHITE_RGB);  // caption rows beyond 15 are not copied
        ExpectShows(485, 82, ResourcePicture(126), 70, 15);
        ExpectAll(548, 100, 44, 27, WHITE_RGB);
    }
}

TEST_F(StartScreenTest, AnUnknownLevelShowsNoCaption) {
    game.speed_divisor = 4;
    Paint();
    ExpectAll(485, 50, 70, 15, WHITE_RGB);
    ExpectShows(485, 82, ResourcePicture(126), 70, 15);
}

TEST_F(StartScreenTest, PlayfieldShowsTheStartOfTheCourse) {
    // Painted once running, the same picture without the start banner.
    game.game_started = 1;
    Paint();
    Picture running = Window(150, 50, 180, 30);
    game.game_started = 0;
    Paint();

    Picture ball_background{15, 15, std::vector<std::uint32_t>(225, 0)};
    ExpectMaskedOver(ball_background, 33, 613, 107, 106, 15, 15);  // centred on (40, 620)
    // The banner lies over obstacle 4, so its mask must cut the block.
    ExpectMaskedOver(running, 150, 50, 113, 112, 180, 30);

    Picture wall = ResourcePicture(105);
    for (int x = 80; x < 460; x += 20)
        ExpectShows(x, 640, wall, 20, 20);
    ExpectShows(0, 640, wall, 20, 20);  // the left wall's last tile
    ExpectAll(20, 640, 60, 20, 0);      // the entrance gap shows the floor
    ExpectShows(0, 0, wall, 20, 20);
    ExpectShows(440, 320, wall, 20, 20);
    ExpectAll(20, 0, 420, 20, 0);                         // row 1 ends above the top edge
    ExpectShows(400, 300, ResourcePicture(102), 30, 30);  // obstacle 3 at its start
}

TEST_F(StartScreenTest, FullyScrolledCourseShowsTheGoalRow) {
    game.scroll_offset = 1000;
    game.game_started = 1;
    game.ball_x = -100;  // out of the picture
    Paint();
    Picture wall = ResourcePicture(105), block = ResourcePicture(102);
    for (int x = 20; x < 180; x += 20)
        ExpectShows(x, 0, wall, 20, 20);
    for (int x = 280; x < 440; x += 20)
        ExpectShows(x, 0, wall, 20, 20);
    ExpectAll(180, 0, 41, 20, 0);  // the mouth, up to the roamers waiting at x 221
    ExpectShows(221, 0, block, 30, 20);
    for (int x = 20; x < 380; x += 30)
        ExpectShows(x, 80, block, 30, 30);  // row 9
    ExpectAll(380, 80, 60, 30, 0);
    for (int x = 80; x < 440; x += 30)
        ExpectShows(x, 630, block, 30, 30);  // row 4
}

}  // namespace
