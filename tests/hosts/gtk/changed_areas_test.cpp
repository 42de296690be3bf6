// What a present sends again: the areas of a picture that differ from the one before.
#include "hosts/gtk/changed_areas.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

// gtest prints the areas of a failed comparison through this. It stands outside the unnamed
// namespace, beside PictureArea's own scope, so that argument-dependent lookup finds it. The short
// corner cell prints as 6x8+64+32.
std::ostream& operator<<(std::ostream& out, const PictureArea& area) {
    return out << area.width << "x" << area.height << "+" << area.x << "+" << area.y;
}

namespace {

// Not a whole number of cells either way, so the last column and band are short: 32+32+6 x
// 16+16+8.
constexpr int WIDTH = 2 * CHANGED_CELL_WIDTH + 6;
// The 8 here and the 6 in WIDTH come back as plain numbers in the expected areas below, so change
// them together.
constexpr int HEIGHT = 2 * CHANGED_CELL_HEIGHT + 8;
constexpr int W = CHANGED_CELL_WIDTH;
constexpr int H = CHANGED_CELL_HEIGHT;

struct Pixel {
    int x;
    int y;
};

struct ChangeCase {
    // Also makes the test's name through CaseName, so each case needs wording of its own.
    std::string what;
    // List a pixel once only: the test flips a bit, and a second flip would undo the change.
    std::vector<Pixel> changed;
    // Compared as a vector, so the order counts: by top band, then from left to right.
    std::vector<PictureArea> areas;
};

class ChangedAreasTest : public testing::TestWithParam<ChangeCase> {};

// Only the lowest bit of a pixel flips, so the smallest difference in colour has to be noticed.
TEST_P(ChangedAreasTest, CoverExactlyTheChangedCells) {
    const std::vector<std::uint32_t> before(WIDTH * HEIGHT, 0x123456);
    std::vector<std::uint32_t> now = before;
    for (const Pixel& pixel : GetParam().changed)
        now[pixel.y * WIDTH + pixel.x] ^= 0x000001;
    EXPECT_EQ(ChangedAreas(before.data(), now.data(), WIDTH, HEIGHT), GetParam().areas);
}

// Changed neighbours in a band join into one run, and a run joins the area above when both cover
// the same columns. So columns 0 and 1 over column 0 alone stay two areas, 64x16+0+0 and
// 32x16+0+16, while the short last column, changed in two bands, becomes 6x32+64+0.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ChangedAreasTest,
    testing::Values(
        ChangeCase{"nothing changed", {}, {}},
        ChangeCase{"the first pixel", {{0, 0}}, {{0, 0, W, H}}},
        ChangeCase{"the last pixel of a band and of a cell", {{W - 1, H - 1}}, {{0, 0, W, H}}},
        ChangeCase{"the last pixel, in the short corner cell",
                   {{WIDTH - 1, HEIGHT - 1}},
                   {{2 * W, 2 * H, 6, 8}}},
        ChangeCase{"two cells side by side are one area", {{W - 1, 3}, {W, 5}}, {{0, 0, 2 * W, H}}},
        ChangeCase{
            "two cells apart in a band", {{0, 3}, {2 * W, 9}}, {{0, 0, W, H}, {2 * W, 0, 6, H}}},
        ChangeCase{"a column of cells down every band is one area",
                   {{W, 0}, {W + 3, H + 7}, {2 * W - 1, HEIGHT - 1}},
                   {{W, 0, W, HEIGHT}}},
        ChangeCase{"a band below over other columns is an area of its own",
                   {{0, 0}, {W, 0}, {0, H}},
                   {{0, 0, 2 * W, H}, {0, H, W, H}}},
        ChangeCase{"an area grows down past a gap in its band",
                   {{0, 0}, {2 * W, 0}, {2 * W, H}},
                   {{0, 0, W, H}, {2 * W, 0, 6, 2 * H}}},
        ChangeCase{"every cell is the whole picture",
                   {{0, 0},
                    {W, 0},
                    {2 * W, 0},
                    {0, H},
                    {W, H},
                    {2 * W, H},
                    {0, 2 * H},
                    {W, 2 * H},
                    {2 * W, 2 * H}},
                   {{0, 0, WIDTH, HEIGHT}}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return CaseName(info.param.what); });

}  // namespace
