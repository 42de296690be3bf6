// Copies onto 32-bit surfaces: palette conversion, the three raster operations, clipping.
#include <gtest/gtest.h>

#include "tests/support/fixture_resources.h"
#include "tests/winapi/gdi/gdi_test_support.h"

namespace {

constexpr std::uint32_t SENTINEL = 0x00123456;  // in no palette

// A 4x4 picture of all sixteen colours, index = 4 * row + column, in a memory DC.
class BitBltTest : public testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::uint8_t> all(16);
        for (int i = 0; i < 16; ++i)
            all[i] = static_cast<std::uint8_t>(i);
        bitmap = LoadFixture(700, 4, 4, all);
        ASSERT_NE(bitmap, nullptr);
        dest = CreateClientSurface(6, 5);
        FillClientSurface(dest, SENTINEL);
        source = CreateCompatibleDC(dest);
        SelectObject(source, bitmap);
    }
    void TearDown() override {
        DeleteDC(source);
        DeleteObject(bitmap);
        DestroyClientSurface(dest);
    }
    HBITMAP bitmap = nullptr;
    HDC dest = nullptr;
    HDC source = nullptr;
};

TEST_F(BitBltTest, FourBitSourceGoesThroughItsPalette) {
    // An odd width checks the low nibble of a row's last byte.
    HBITMAP odd = LoadFixture(701, 3, 2, {RED, CYAN, WHITE, BLACK, YELLOW, RED});
    HDC dc = CreateCompatibleDC(dest);
    SelectObject(dc, odd);
    EXPECT_TRUE(BitBlt(dest, 1, 1, 3, 2, dc, 0, 0, SRCCOPY));
    const std::uint32_t expected[2][3] = {{0xFF0000, 0x00FFFF, 0xFFFFFF},
                                          {0x000000, 0xFFFF00, 0xFF0000}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(PixelAt(dest, x, y), inside ? expected[y - 1][x - 1] : SENTINEL)
                << x << "," << y;
        }
    DeleteDC(dc);
    DeleteObject(odd);
}

TEST_F(BitBltTest, RasterOperationsCombinePixelValues) {
    struct Case {
        std::uint32_t background;
        int source_index;  // picture index = palette index
        DWORD rop;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x808080, WHITE, SRCAND, 0x808080},  // a white mask keeps the background
        {0x808080, BLACK, SRCAND, 0x000000},  // a black mask clears it
        {0x808080, RED, SRCAND, 0x800000},
        {0x000000, CYAN, SRCPAINT, 0x00FFFF},   // a sprite ORed onto the cleared hole
        {0x808080, BLACK, SRCPAINT, 0x808080},  // black adds nothing
        {0x808080, RED, SRCPAINT, 0xFF8080},
        {0x808080, YELLOW, SRCCOPY, 0xFFFF00},
    };
    for (const Case& c : cases) {
        FillClientSurface(dest, c.background);
        int sx = c.source_index % 4, sy = c.source_index / 4;
        EXPECT_TRUE(BitBlt(dest, 2, 2, 1, 1, source, sx, sy, c.rop));
        EXPECT_EQ(PixelAt(dest, 2, 2), c.expected) << std::hex << c.rop << " " << c.source_index;
        EXPECT_EQ(PixelAt(dest, 1, 2), c.background);
    }
}

TEST_F(BitBltTest, RowsOfOneColourCombineAsEveryOtherRow) {
    // Rows of white, black and red, as fills and skips take them, and a mixed row for
    // comparison; 11 wide for whole vectors and a tail.
    constexpr int WIDTH = 11;
    const std::uint8_t rows[4] = {WHITE, BLACK, RED, 0};
    std::vector<std::uint8_t> stripes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < WIDTH; ++x)
            stripes.push_back(y < 3 ? rows[y] : static_cast<std::uint8_t>(x));
    HBITMAP stripes_bitmap = LoadFixture(702, WIDTH, 4, stripes);
    HDC stripes_dc = CreateCompatibleDC(dest);
    SelectObject(stripes_dc, stripes_bitmap);
    HDC wide = CreateClientSurface(WIDTH + 2, 4);
    // A background of every colour: the 16-colour picture repeated across.
    auto background = [](int x, int y) {
        return VGA_PALETTE[4 * y + (x + 1) % 4];
    };
    for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT}) {
        for (int x = -1; x < WIDTH + 2; x += 4)
            BitBlt(wide, x, 0, 4, 4, source, 0, 0, SRCCOPY);
        EXPECT_TRUE(BitBlt(wide, 1, 0, WIDTH, 4, stripes_dc, 0, 0, rop));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < WIDTH + 2; ++x) {
                std::uint32_t under = background(x, y), expected = under;
                if (x >= 1 && x <= WIDTH) {
                    std::uint32_t rgb = VGA_PALETTE[stripes[y * WIDTH + x - 1]];
                    expected = rop == SRCCOPY ? rgb : rop == SRCAND ? under & rgb : under | rgb;
                }
                ASSERT_EQ(PixelAt(wide, x, y), expected)
                    << std::hex << rop << std::dec << " at " << x << "," << y;
            }
    }
    DestroyClientSurface(wide);
    DeleteDC(stripes_dc);
    DeleteObject(stripes_bitmap);
}

TEST_F(BitBltTest, ACopyReadsWhatItsContextHoldsNow) {
    HBITMAP red = LoadFixture(703, 2, 2, {RED, RED, RED, RED});
    HBITMAP cyan = LoadFixture(704, 2, 2, {CYAN, CYAN, CYAN, CYAN});
    HDC dc = CreateCompatibleDC(dest);
    // A new context holds its 1x1 black bitmap.
    EXPECT_TRUE(BitBlt(dest, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(PixelAt(dest, 0, 0), 0u);
    EXPECT_EQ(PixelAt(dest, 1, 0), SENTINEL);
    SelectObject(dc, red);
    // Hundreds of objects made after the selection grow the table that holds them all; the
    // context still reads its bitmap's pixels.
    std::vector<HDC> more;
    for (int i = 0; i < 300; ++i)
        more.push_back(CreateCompatibleDC(dest));
    EXPECT_TRUE(BitBlt(dest, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(PixelAt(dest, 1, 1), 0xFF0000u);
    // Another selection, and the first bitmap deleted: copies read the new one.
    SelectObject(dc, cyan);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(BitBlt(dest, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(PixelAt(dest, 1, 1), 0x00FFFFu);
    for (HDC extra : more)
        DeleteDC(extra);
    DeleteDC(dc);
    DeleteObject(cyan);
}

TEST_F(BitBltTest, CopiesAreClippedToDestinationAndSource) {
    struct Case {
        int x, y, width, height, source_x, source_y;
    };
    const Case cases[] = {
        {-1, -2, 4, 4, 0, 0},  // off the top-left corner
        {4, 3, 4, 4, 0, 0},    // hanging over the bottom-right corner
        {0, 0, 10, 10, 0, 0},  // larger than the source: the rest stays as it was
        {0, 0, 4, 4, 2, 3},    // starting inside the source
        {1, 1, 3, 3, -1, -1},  // a source origin above and left of the picture
        {6, 0, 2, 2, 0, 0},    // wholly outside
        {-5, 0, 4, 4, 0, 0},   // wholly left
        {0, 0, 0, 3, 0, 0},    // empty
        {0, 0, 3, -3, 0, 0},   // negative height
        {0, 0, 3, 3, 4, 0},    // beyond the source's right edge
    };
    for (const Case& c : cases) {
        FillClientSurface(dest, SENTINEL);
        EXPECT_TRUE(
            BitBlt(dest, c.x, c.y, c.width, c.height, source, c.source_x, c.source_y, SRCCOPY));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                int sx = c.source_x + x - c.x, sy = c.source_y + y - c.y;
                bool drawn = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height &&
                             sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                std::uint32_t expected = drawn ? VGA_PALETTE[4 * sy + sx] : SENTINEL;
                ASSERT_EQ(PixelAt(dest, x, y), expected)
                    << "copy at " << c.x << "," << c.y << " size " << c.width << "x" << c.height
                    << " from " << c.source_x << "," << c.source_y << ": pixel " << x << "," << y;
            }
    }
}

TEST_F(BitBltTest, RowsOfEveryWidthAreCopiedExactly) {
    // Every width of a tile's row and around it, at an odd offset on both sides, writes its
    // row and no more.
    constexpr int WIDTH = 70;
    std::vector<std::uint8_t> picture;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < WIDTH; ++x)
            picture.push_back(static_cast<std::uint8_t>((x + 3 * y) % 16));
    HBITMAP wide_bitmap = LoadFixture(705, WIDTH, 2, picture);
    HDC wide = CreateCompatibleDC(dest);
    SelectObject(wide, wide_bitmap);
    HDC row = CreateClientSurface(WIDTH + 2, 2);
    for (int width = 1; width < WIDTH - 1; ++width) {
        FillClientSurface(row, SENTINEL);
        EXPECT_TRUE(BitBlt(row, 1, 0, width, 2, wide, 1, 0, SRCCOPY));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < WIDTH + 2; ++x) {
                const bool drawn = x >= 1 && x <= width;
                ASSERT_EQ(PixelAt(row, x, y),
                          drawn ? VGA_PALETTE[picture[y * WIDTH + x]] : SENTINEL)
                    << "width " << width << ": pixel " << x << "," << y;
            }
    }
    DestroyClientSurface(row);
    DeleteDC(wide);
    DeleteObject(wide_bitmap);
}

TEST_F(BitBltTest, OverlappingCopyWithinOneSurfaceKeepsThePicture) {
    struct Case {
        int dx, dy;
        DWORD rop;
    };
    // Down-right, right along the same rows, and up-left: each must read the source before
    // overwriting it.
    const Case cases[] = {{1, 1, SRCCOPY}, {2, 0, SRCCOPY}, {1, 0, SRCPAINT}, {-1, -1, SRCCOPY}};
    for (const Case& c : cases) {
        FillClientSurface(dest, 0);
        BitBlt(dest, 1, 1, 4, 4, source, 0, 0, SRCCOPY);
        EXPECT_TRUE(BitBlt(dest, 1 + c.dx, 1 + c.dy, 4, 4, dest, 1, 1, c.rop));
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                int x = 1 + c.dx + sx, y = 1 + c.dy + sy;
                if (x >= 6 || y >= 5) continue;
                std::uint32_t picture = VGA_PALETTE[4 * sy + sx];
                // OR onto the old picture: both shifted and original pixel show through.
                int ox = x - 1, oy = y - 1;
                std::uint32_t under =
                    ox >= 0 && ox < 4 && oy >= 0 && oy < 4 ? VGA_PALETTE[4 * oy + ox] : 0;
                std::uint32_t expected = c.rop == SRCPAINT ? (picture | under) : picture;
                ASSERT_EQ(PixelAt(dest, x, y), expected)
                    << "shift " << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST_F(BitBltTest, MemoryBitmapsAreDrawnOnAndReadFrom) {
    // Compose in a 32-bit back buffer, then present it: the road of every frame.
    HDC back = CreateCompatibleDC(dest);
    HBITMAP back_bitmap = CreateCompatibleBitmap(dest, 3, 3);
    SelectObject(back, back_bitmap);
    BitBlt(back, 0, 0, 3, 3, source, 1, 1, SRCCOPY);
    BitBlt(back, 1, 1, 1, 1, source, 0, 0, SRCAND);  // black clears the middle
    EXPECT_TRUE(BitBlt(dest, 0, 0, 3, 3, back, 0, 0, SRCCOPY));
    EXPECT_EQ(PixelAt(dest, 0, 0), VGA_PALETTE[5]);
    EXPECT_EQ(PixelAt(dest, 1, 1), 0u);
    EXPECT_EQ(PixelAt(dest, 2, 2), VGA_PALETTE[15]);
    EXPECT_EQ(PixelAt(dest, 3, 0), SENTINEL);
    DeleteDC(back);
    DeleteObject(back_bitmap);
}

TEST_F(BitBltTest, RefusesWhatItCannotDraw) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BitBlt(dest, 0, 0, 2, 2, source, 0, 0, 0x00660046));  // SRCINVERT
    EXPECT_FALSE(BitBlt(source, 0, 0, 2, 2, dest, 0, 0, SRCCOPY));     // into a 4-bit bitmap
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("raster operation 0x00660046"), std::string::npos) << messages;
    EXPECT_NE(messages.find("4-bit"), std::string::npos) << messages;
    EXPECT_EQ(PixelAt(dest, 0, 0), SENTINEL);
}

}  // namespace
