// A bitmap that fails to load stops the program at the start, with nothing left allocated.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "render/drawing_surfaces.h"
#include "render/render.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fixture_resources.h"
#include "tests/winapi/gdi/gdi_test_support.h"
#include "winapi/client_size.h"
#include "winapi/gdi/gdi_counts.h"

namespace {

TEST(LoadFailureTest, BrokenBitmapEndsTheProgramWithStatusOne) {
    for (int slot = 0; slot < BITMAP_COUNT; ++slot)
        fixture_bitmaps[BitmapResourceId(slot)] = MakeBmp(1, 1, {WHITE});
    fixture_bitmaps[110].resize(100);
    game = GameState{};
    fake_platform = FakePlatform{};
    fake_platform.client = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    const int dcs = LiveMemoryDCs(), bitmaps = LiveBitmaps(), misuses = GdiMisuses();

    testing::internal::CaptureStderr();
    LoadAssets(nullptr, nullptr);
    PaintFrame(nullptr);  // the first paint still comes before the loop sees the quit
    std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(messages,
              "bitmap resource 110 (fixture.bmp): header gives a file size of 122 "
              "bytes, the resource has 100\n");
    EXPECT_EQ(fake_platform.quit_code, 1);
    EXPECT_EQ(LiveMemoryDCs(), dcs);
    EXPECT_EQ(LiveBitmaps(), bitmaps);
    EXPECT_EQ(PixelAt(fake_platform.client, 0, 0), 0xFFFFFFu);  // nothing drawn

    ReleaseAssets();
    EXPECT_EQ(GdiMisuses(), misuses);
    DestroyClientSurface(fake_platform.client);
}

}  // namespace
