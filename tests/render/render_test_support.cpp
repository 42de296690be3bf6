/*
 * Decodes built-in bitmaps into plain pictures and compares blocks of a painted frame with them. A
 * test changes the shared game state, Paint draws it onto the client surface held in
 * fake_platform, and Window copies a block back out for the Expect helpers. SetUp gives each test
 * a fresh state, surface and set of assets. The helpers use ASSERT, so the first wrong pixel ends
 * that helper but the test itself runs on.
 */
#include "tests/render/render_test_support.h"

#include "render/render.h"
#include "resources/embedded_resources.h"
#include "winapi/client_size.h"
#include "winapi/gdi/bitmap_resource.h"
#include "winapi/gdi/client_surface.h"

// An unknown ID or a failed decode is recorded as a test failure and gives a picture without
// pixels.
Picture ResourcePicture(int id) {
    const EmbeddedResource* resource = FindBitmapResource(id);
    PixelData pixels;
    std::string error;
    Picture picture;
    if (resource == nullptr ||
        !DecodeBitmapResource(resource->bytes, resource->size, &pixels, &error)) {
        ADD_FAILURE() << "bitmap " << id << ": " << error;
        return picture;
    }
    picture.width = pixels.width;
    picture.height = pixels.height;
    // Two pixels share a byte and an odd width rounds up, so a row of 15 pixels takes 8 bytes.
    const int row_bytes = (pixels.width + 1) / 2;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            std::uint8_t pair = pixels.indices[y * row_bytes + x / 2];
            // The high half of the byte is the left pixel: 0x3A gives palette entry 3, then entry
            // 10.
            picture.pixels.push_back(pixels.palette[x % 2 ? pair & 15 : pair >> 4]);
        }
    return picture;
}

void FrameTest::SetUp() {
    game = GameState{};
    game.time_limit = 4000;  // as the first waiting paint leaves it, so a run has time left
    // The reset has to come before the surface is made, since it would overwrite the client
    // handle.
    fake_platform = FakePlatform{};
    fake_platform.client = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    LoadAssets(nullptr, nullptr);
}

void FrameTest::TearDown() {
    ReleaseAssets();
    DestroyClientSurface(fake_platform.client);
}

void FrameTest::Paint() {
    PaintFrame(nullptr);
}

// Nothing is clipped, so the block must lie inside the surface. A column beyond the width would
// read from the next row.
Picture FrameTest::Window(int x, int y, int width, int height) const {
    int surface_width = 0, surface_height = 0;
    const std::uint32_t* pixels =
        ClientSurfacePixels(fake_platform.client, &surface_width, &surface_height);
    Picture picture{width, height, {}};
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            picture.pixels.push_back(pixels[row * surface_width + column]);
    return picture;
}

// The picture may be larger than the block, as when a 30 x 30 obstacle is cut to 20 rows by the
// top edge.
void FrameTest::ExpectShows(int x, int y, const Picture& picture, int width, int height) const {
    Picture shown = Window(x, y, width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_EQ(shown.At(column, row), picture.At(column, row))
                << "window pixel " << x + column << "," << y + row;
}

// Where the mask is black the old pixel is cleared and the sprite's shows. Where it is white,
// 0xFFFFFF, the old pixel stays, provided the sprite is black there, as the OR adds its bits.
void FrameTest::ExpectMaskedOver(const Picture& before, int x, int y, int mask_id, int sprite_id,
                                 int width, int height) const {
    Picture mask = ResourcePicture(mask_id), sprite = ResourcePicture(sprite_id);
    Picture shown = Window(x, y, width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_EQ(shown.At(column, row),
                      (before.At(column, row) & mask.At(column, row)) | sprite.At(column, row))
                << "window pixel " << x + column << "," << y + row;
}

void FrameTest::ExpectAll(int x, int y, int width, int height, std::uint32_t rgb) const {
    Picture shown = Window(x, y, width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_EQ(shown.At(column, row), rgb)
                << "window pixel " << x + column << "," << y + row;
}
