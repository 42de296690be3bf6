// The drawing surfaces between window creation and destruction.
#include "tests/render/render_test_support.h"

#include "render/drawing_surfaces.h"
#include "render/render.h"
#include "winapi/gdi/gdi_counts.h"

namespace {

class AssetsTest : public FrameTest {};

// SetUp has already loaded the assets. The counts must drop to 0 while the client surface still
// exists, so that surface belongs to neither count.
TEST_F(AssetsTest, SeventeenContextsAndTwentyEightBitmapsLiveUntilRelease) {
    EXPECT_EQ(LiveMemoryDCs(), 17);
    EXPECT_EQ(LiveBitmaps(), 28);
    EXPECT_EQ(game.obstacles[0].x, 20) << "obstacles at their start";
    // The count is compared with its value just before the release, so only a misuse made by
    // ReleaseAssets fails the test.
    const int misuses = GdiMisuses();
    ReleaseAssets();
    EXPECT_EQ(LiveMemoryDCs(), 0);
    EXPECT_EQ(LiveBitmaps(), 0);
    EXPECT_EQ(GdiMisuses(), misuses);
    EXPECT_EQ(fake_platform.quit_code, 0);
    // TearDown releases the assets again, so a loaded set has to be there for it.
    LoadAssets(nullptr, nullptr);  // for TearDown
}

TEST_F(AssetsTest, PanelSurfacesHoldTheirPictures) {
    for (int digit = 0; digit < DIGIT_COUNT; ++digit) {
        BitBlt(fake_platform.client, 0, 0, 16, 27, surfaces.digit_dc[digit], 0, 0, SRCCOPY);
        ExpectShows(0, 0, ResourcePicture(116 + digit), 16, 27);
    }
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        Picture caption = ResourcePicture(127 + level);
        // The caption is compared at its full height, whereas a painted frame copies only its
        // first 15 rows.
        BitBlt(fake_platform.client, 0, 0, caption.width, caption.height,
               surfaces.level_label_dc[level], 0, 0, SRCCOPY);
        ExpectShows(0, 0, caption, caption.width, caption.height);
    }
}

TEST_F(AssetsTest, SpriteAndMaskSurfacesHoldNoPictureBeforeTheFirstPaint) {
    for (HDC dc : {surfaces.sprite_dc, surfaces.mask_dc}) {
        // SelectObject returns what the context held until now, so the floor bitmap is selected
        // merely to learn that. Line by line the held object is compared with the loaded bitmaps
        // and then put back.
        HGDIOBJ held = SelectObject(dc, surfaces.bitmaps[SLOT_FLOOR]);
        for (HBITMAP bitmap : surfaces.bitmaps)
            EXPECT_NE(held, bitmap);
        SelectObject(dc, held);
    }
}

}  // namespace
