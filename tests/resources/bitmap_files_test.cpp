// The committed bitmaps, read back as the game's resource loader would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/resources/bmp_reader.h"
#include "tests/support/expected_bitmaps.h"

namespace {

// Indices into the 16-entry palette that HasTheResourceFormat checks, so RED 9 is 0xFF0000 and
// TEAL 6 is 0x008080. The enum is unscoped over int, which lets its values compare directly with
// BmpFile::at and go into a std::set<int>.
enum : int { BLACK = 0, TEAL = 6, GREY = 8, RED = 9, YELLOW = 11, CYAN = 14, WHITE = 15 };

// Looks the id up in the expected table, so a file name is written down in one place. An unknown
// id fails the running test but does not stop it.
std::string PathOf(int id) {
    for (const ExpectedBitmap& e : EXPECTED_BITMAPS)
        if (e.id == id) return std::string(VELKOR2_RESOURCE_DIR) + "/" + FileName(e);
    ADD_FAILURE() << "no bitmap " << id;
    return "";
}

// EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that returns
// void. A caller therefore goes on even when the read failed.
BmpFile Load(int id) {
    BmpFile bmp;
    const std::string error = ReadBmp4(PathOf(id), bmp);
    EXPECT_EQ(error, "");
    return bmp;
}

// Inclusive box around the pixels that satisfy the test; left > right if none.
struct Box {
    // The starting values lose every comparison: 1 << 30 lies above any coordinate, since the
    // reader refuses sides over 4096, and -1 lies below. The first matching pixel thus sets all
    // four sides.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The predicate gets a palette index, not a colour value. A single match at (5, 7) gives left =
// right = 5 and top = bottom = 7, so a width is right - left + 1.
Box BoxOf(const BmpFile& bmp, const std::function<bool(int)>& wanted) {
    Box box;
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            if (!wanted(bmp.at(x, y))) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Comparing this set with an expected one works both ways: a stray colour fails, and so does a
// listed colour that no pixel uses.
std::set<int> ColoursOf(const BmpFile& bmp) {
    return {bmp.pixels.begin(), bmp.pixels.end()};
}

class EveryBitmap : public testing::TestWithParam<ExpectedBitmap> {};

TEST_P(EveryBitmap, HasTheResourceFormat) {
    const ExpectedBitmap& entry = GetParam();
    BmpFile bmp;
    // Fatal, because after a failed read the header fields may still hold their defaults and each
    // check below would only add noise.
    ASSERT_EQ(ReadBmp4(PathOf(entry.id), bmp), "");

    // Four bits a pixel, rounded up to whole 32-bit words. A width of 30 gives 120 bits, (120 +
    // 31) / 32 = 4 words, so 16 bytes of which the last is padding.
    const std::uint32_t row_bytes = (std::uint32_t(entry.width) * 4 + 31) / 32 * 4;
    EXPECT_EQ(bmp.width, entry.width);
    EXPECT_EQ(bmp.height, entry.height) << "positive height: rows stored bottom-up";
    EXPECT_EQ(bmp.info_size, 40u);
    EXPECT_EQ(bmp.planes, 1);
    EXPECT_EQ(bmp.bits_per_pixel, 4);
    EXPECT_EQ(bmp.compression, 0u);
    // File header, info header and 16 palette entries of 4 bytes: pixels start at byte 118 with no
    // gap after the palette.
    EXPECT_EQ(bmp.pixel_offset, 14u + 40u + 64u);
    EXPECT_EQ(bmp.image_size, row_bytes * std::uint32_t(entry.height));
    // The size the header claims must be the real one, and the next check leaves no room for bytes
    // after the last pixel row.
    EXPECT_EQ(bmp.file_size_field, bmp.bytes_read);
    EXPECT_EQ(bmp.bytes_read, bmp.pixel_offset + bmp.image_size);
    EXPECT_EQ(bmp.colours_used, 16u);
    EXPECT_EQ(bmp.x_pixels_per_metre, 2835);
    EXPECT_EQ(bmp.y_pixels_per_metre, 2835);

    // B, G, R, 0 read as a little-endian word: 0x00RRGGBB.
    constexpr std::uint32_t kStandardPalette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bmp.palette[i], kStandardPalette[i]) << "palette entry " << i;

    // A picture may use fewer of these colours, but none outside them. ColoursOf reports each
    // index once, so a wrong colour gives one failure and not one for each pixel.
    const std::set<int> allowed = {BLACK, TEAL, GREY, RED, YELLOW, CYAN, WHITE};
    for (int colour : ColoursOf(bmp))
        EXPECT_TRUE(allowed.count(colour)) << "colour index " << colour;
}

INSTANTIATE_TEST_SUITE_P(Resources, EveryBitmap, testing::ValuesIn(EXPECTED_BITMAPS),
                         [](const testing::TestParamInfo<ExpectedBitmap>& info) {
                             // GoogleTest wants these suffixes unique and made of letters, digits
                             // or underscores, so each id may stand only once in the table.
                             return "id" + std::to_string(info.param.id);
                         });

TEST(ResourceFolder, HoldsExactlyTheTwentySevenBitmaps) {
    std::set<std::string> expected, found;
    for (const ExpectedBitmap& e : EXPECTED_BITMAPS)
        expected.insert(FileName(e));
    // Comparing whole sets catches a missing bitmap as well as an extra one. Files with another
    // extension may lie in the folder unnoticed.
    for (const auto& item : std::filesystem::directory_iterator(VELKOR2_RESOURCE_DIR)) {
        if (item.path().extension() == ".bmp") found.insert(item.path().filename().string());
    }
    EXPECT_EQ(found, expected);
}

// Sprite and mask pairs drawn with AND then OR: the mask must clear exactly
// what the sprite paints, or the background shows through or gets holes.
struct MaskedPair {
    int sprite, mask;
    std::set<int> sprite_colours;
};

TEST(Masks, AreBlackOnExactlyTheSpritesPixels) {
    // Bitmaps 110 and 111 are not listed here because that mask is deliberately larger than its
    // sprite; SmallExplosion checks them.
    const MaskedPair pairs[] = {
        {106, 107, {BLACK, CYAN}},
        {108, 109, {BLACK, RED, YELLOW, WHITE}},
        {112, 113, {BLACK, YELLOW}},
        {114, 115, {BLACK, YELLOW}},
    };
    for (const MaskedPair& pair : pairs) {
        SCOPED_TRACE("sprite " + std::to_string(pair.sprite));
        const BmpFile sprite = Load(pair.sprite), mask = Load(pair.mask);
        // Fatal, since the loop below uses one index for both pixel vectors.
        ASSERT_EQ(sprite.pixels.size(), mask.pixels.size());
        EXPECT_EQ(ColoursOf(sprite), pair.sprite_colours);
        for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
            // White is index 15, all four bits set, so AND keeps the background there and OR with
            // the sprite's black 0 changes nothing. Where the mask is black, AND clears to 0 and
            // OR puts in the sprite's own index.
            ASSERT_EQ(mask.pixels[i], sprite.pixels[i] == BLACK ? WHITE : BLACK) << "pixel " << i;
        }
    }
}

TEST(SmallExplosion, MaskIsTheBurstGrownByOneGivingABlackRim) {
    const BmpFile burst = Load(110), mask = Load(111);
    const Box burst_box = BoxOf(burst, [](int c) { return c != BLACK; });
    EXPECT_EQ(burst_box.left, 10);
    EXPECT_EQ(burst_box.right, 19);
    EXPECT_EQ(burst_box.top, 10);
    EXPECT_EQ(burst_box.bottom, 19);
    EXPECT_EQ(ColoursOf(burst), (std::set<int>{BLACK, RED, YELLOW}));
    EXPECT_EQ(ColoursOf(mask), (std::set<int>{BLACK, WHITE}));

    // The bounds test must come before at(), which does no checking: at(-1, 1) would read the last
    // pixel of row 0. Neighbours outside the 30x30 picture count as unpainted.
    auto painted = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 30 && y < 30 && burst.at(x, y) != BLACK;
    };
    int rim = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Only the four direct neighbours count. A pixel that touches the burst just at a
            // corner must stay white in the mask.
            const bool grown = painted(x, y) || painted(x - 1, y) || painted(x + 1, y) ||
                               painted(x, y - 1) || painted(x, y + 1);
            ASSERT_EQ(mask.at(x, y), grown ? BLACK : WHITE) << "at " << x << "," << y;
            // Rim pixels are black in the mask but unpainted in the burst, so drawing leaves them
            // black on any background.
            if (grown && !painted(x, y)) ++rim;
            // The burst's own edge is red, the yellow stays inside it.
            if (painted(x, y) && (!painted(x - 1, y) || !painted(x + 1, y) || !painted(x, y - 1) ||
                                  !painted(x, y + 1))) {
                EXPECT_EQ(burst.at(x, y), RED) << "edge at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(rim, 0);
    const Box mask_box = BoxOf(mask, [](int c) { return c == BLACK; });
    // One pixel beyond the burst on each side: 10 - 1 = 9 and 19 + 1 = 20.
    EXPECT_EQ(mask_box.left, 9);
    EXPECT_EQ(mask_box.right, 20);
    EXPECT_EQ(mask_box.top, 9);
    EXPECT_EQ(mask_box.bottom, 20);
}

TEST(BigExplosion, IsAFullDiscTwentyFourAcross) {
    const BmpFile burst = Load(108);
    const Box box = BoxOf(burst, [](int c) { return c != BLACK; });
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 26);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.bottom, 26);
    // Round and without holes: every row is one run, symmetric about the centre.
    for (int y = 0; y < 30; ++y) {
        // Counts the starts of painted runs. A row painted at 5 to 8 and again at 12 would give 2,
        // which means a hole or a dent.
        int runs = 0;
        for (int x = 0; x < 30; ++x) {
            // The box runs from 3 to 26, so the mirror of x is 3 + 26 - x = 29 - x. Together with
            // the swap of x and y below, this also forces top and bottom to match.
            EXPECT_EQ(burst.at(x, y) != BLACK, burst.at(29 - x, y) != BLACK);
            EXPECT_EQ(burst.at(x, y) != BLACK, burst.at(y, x) != BLACK);
            // The x == 0 test comes first so that the pixel to the left is read only when there is
            // one.
            if (burst.at(x, y) != BLACK && (x == 0 || burst.at(x - 1, y) == BLACK)) ++runs;
        }
        // At most one rather than exactly one, because rows above and below the disc have no run
        // at all.
        EXPECT_LE(runs, 1) << "row " << y;
    }
    EXPECT_EQ(burst.at(3, 3), BLACK) << "a disc, not a square";
}

TEST(Ball, IsACyanDiscThirteenAcrossCentred) {
    const BmpFile ball = Load(106);
    const Box box = BoxOf(ball, [](int c) { return c == CYAN; });
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 13);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.bottom, 13);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            // Columns 1 to 13 of 15 centre on 7, so x mirrors to 14 - x. Unlike the big explosion,
            // the colours themselves are compared, not just painted against black.
            EXPECT_EQ(ball.at(x, y), ball.at(14 - x, y));
            EXPECT_EQ(ball.at(x, y), ball.at(x, 14 - y));
            EXPECT_EQ(ball.at(x, y), ball.at(y, x));
        }
    }
    EXPECT_EQ(ball.at(1, 1), BLACK) << "a disc, not a square";
    for (int x = 1; x <= 13; ++x)
        EXPECT_EQ(ball.at(x, 7), CYAN);
}

TEST(Floor, IsSolidBlack) {
    EXPECT_EQ(ColoursOf(Load(101)), std::set<int>{BLACK});
}

// Raised tiles: red face, two white rows and columns at the top and left, two
// grey at the bottom and right (the block adds a teal outer edge), black corners.
struct Tile {
    int id, size;
    bool teal_edge;
    // When set, the exact number of black pixels in the whole bitmap; the value 4 allows the
    // corners and nothing else.
    int black_pixels;  // -1: not fixed beyond the corners
};

TEST(Tiles, HaveTheirFaceBevelsAndBlackCorners) {
    const Tile tiles[] = {{102, 30, true, 4}, {105, 20, false, -1}};
    for (const Tile& tile : tiles) {
        SCOPED_TRACE("bitmap " + std::to_string(tile.id));
        const BmpFile bmp = Load(tile.id);
        // Last row and column of the red face, which starts at 2. For size 30 with the teal edge
        // it is 26, leaving grey at 27 and 28 and teal at 29; for size 20 without it is 17,
        // leaving grey at 18 and 19.
        const int face_last = tile.size - (tile.teal_edge ? 4 : 3);
        for (int y = 2; y <= face_last; ++y)
            for (int x = 2; x <= face_last; ++x)
                ASSERT_EQ(bmp.at(x, y), RED) << x << "," << y;
        // Walks the bevels only alongside the face. The squares where two bevels meet are left
        // unchecked here, apart from the outermost corner pixels tested below.
        for (int i = 2; i <= face_last; ++i) {
            SCOPED_TRACE(i);
            for (int edge : {0, 1}) {
                EXPECT_EQ(bmp.at(i, edge), WHITE);
                EXPECT_EQ(bmp.at(edge, i), WHITE);
            }
            for (int edge : {face_last + 1, face_last + 2}) {
                EXPECT_EQ(bmp.at(i, edge), GREY);
                EXPECT_EQ(bmp.at(edge, i), GREY);
            }
            if (tile.teal_edge) {
                EXPECT_EQ(bmp.at(i, tile.size - 1), TEAL);
                EXPECT_EQ(bmp.at(tile.size - 1, i), TEAL);
            }
        }
        const int last = tile.size - 1;
        for (int y : {0, last})
            for (int x : {0, last})
                EXPECT_EQ(bmp.at(x, y), BLACK) << x << "," << y;
        if (tile.black_pixels >= 0) {
            EXPECT_EQ(std::count(bmp.pixels.begin(), bmp.pixels.end(), BLACK), tile.black_pixels);
        }
    }
}

// Text pictures: ink only inside the rows and columns the game shows of them.
struct GlyphArea {
    int id;
    int paper, ink;
    // Inclusive limits in bitmap coordinates, so 0 to 69 is a strip 70 pixels wide.
    int left, top, right, bottom;
};

TEST(Captions, KeepTheirInkInsideTheirGlyphAreas) {
    std::vector<GlyphArea> areas = {
        {112, BLACK, YELLOW, 0, 3, 179, 26},  // start banner
        {114, BLACK, YELLOW, 0, 0, 179, 24},  // clear banner
        {126, WHITE, BLACK, 0, 0, 69, 14},    // time caption, as copied 70x15
        {127, WHITE, BLACK, 0, 3, 69, 14},    // level captions, copied 70x15
        {128, WHITE, BLACK, 0, 3, 63, 14},   {129, WHITE, BLACK, 0, 3, 66, 14},
    };
    // The digits 0 to 9 have the consecutive ids 116 to 125 and share one area.
    for (int n = 0; n < 10; ++n)
        areas.push_back({116 + n, WHITE, BLACK, 0, 5, 15, 24});

    for (const GlyphArea& area : areas) {
        SCOPED_TRACE("bitmap " + std::to_string(area.id));
        const BmpFile bmp = Load(area.id);
        // Also proves that there is ink. An empty Box, with left at 1 << 30 and right at -1, would
        // pass all four limits below.
        EXPECT_EQ(ColoursOf(bmp), (std::set<int>{area.paper, area.ink}));
        const Box box = BoxOf(bmp, [&](int c) { return c == area.ink; });
        EXPECT_GE(box.left, area.left);
        EXPECT_GE(box.top, area.top);
        EXPECT_LE(box.right, area.right);
        EXPECT_LE(box.bottom, area.bottom);
    }
}

TEST(Digits, AreTenDifferentPicturesOnOneBaseline) {
    std::vector<std::vector<std::uint8_t>> seen;
    for (int n = 0; n < 10; ++n) {
        const BmpFile digit = Load(116 + n);
        const Box box = BoxOf(digit, [](int c) { return c == BLACK; });
        // The baseline is exact while the top may vary: a difference of at least 16 means 17 rows
        // or more, so the ink starts at row 8 or higher.
        EXPECT_EQ(box.bottom, 24) << "digit " << n;
        EXPECT_GE(box.bottom - box.top, 16) << "digit " << n << " fills most of rows 5 to 24";
        // Compares with the digits already seen, so each pair is compared once.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), digit.pixels), 0)
            << "digit " << n << " repeats another";
        seen.push_back(digit.pixels);
    }
}

}  // namespace
