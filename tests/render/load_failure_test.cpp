// A bitmap that fails to load stops the program at the start, with nothing left allocated.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "platform/client_size.h"
#include "platform/gdi_counts.h"
#include "render/drawing_surfaces.h"
#include "render/render.h"
#include "tests/render/fixture_resources.h"
#include "tests/render/gdi_test_support.h"
#include "tests/render/window_double.h"

namespace {

TEST(LoadFailureTest, BrokenBitmapEndsTheProgramWithStatusOne) {
    for (int slot = 0; slot < BITMAP_COUNT; ++slot)
        fixture_bitmaps[BitmapResourceId(slot)] = MakeBmp(1, 1, {WHITE});
    fixture_bitmaps[110].resize(100);
    game = GameState{};
    window_double = WindowDouble{};
    window_double.client = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    const int dcs = LiveMemoryDCs(), bitmaps = LiveBitmaps(), misuses = GdiMisuses();

    testing::internal::CaptureStderr();
    LoadAssets(nullptr);
    PaintFrame(nullptr);  // the first paint still comes before the loop sees the quit
    std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(messages,
              "bitmap resource 110 (fixture.bmp): header gives a file size of 122 "
              "bytes, the resource has 100\n");
    EXPECT_EQ(window_double.quit_code, 1);
    EXPECT_EQ(LiveMemoryDCs(), dcs);
    EXPECT_EQ(LiveBitmaps(), bitmaps);
    EXPECT_EQ(PixelAt(window_double.client, 0, 0), 0xFFFFFFu);  // nothing drawn

    ReleaseAssets();
    EXPECT_EQ(GdiMisuses(), misuses);
    DestroyClientSurface(window_double.client);
}

}  // namespace
