// A new surface is in its colour whatever the memory it is given held before: a client surface
// white, a bitmap black, at sizes that take each way of getting memory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/winapi/gdi/gdi_test_support.h"

namespace {

constexpr std::uint32_t WHITE_RGB = 0x00FFFFFF;
constexpr std::uint32_t SCRIBBLE = 0x00123456;

struct Size {
    const char* name;
    int width, height;
};

void PrintTo(const Size& size, std::ostream* out) {
    *out << size.name;
}

int PixelsOtherThan(HDC surface, std::uint32_t rgb) {
    int width = 0, height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(surface, &width, &height);
    int other = 0;
    for (int i = 0; i < width * height; ++i)
        other += pixels[i] != rgb ? 1 : 0;
    return other;
}

class NewSurfacesTest : public testing::TestWithParam<Size> {};

TEST_P(NewSurfacesTest, StartInTheirColourAfterOthersWereScribbledOnAndFreed) {
    const Size size = GetParam();
    for (int round = 0; round < 2; ++round) {
        HDC client = CreateClientSurface(size.width, size.height);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(PixelsOtherThan(client, WHITE_RGB), 0) << "client, round " << round;
        HDC back = CreateCompatibleDC(client);
        HBITMAP bitmap = CreateCompatibleBitmap(client, size.width, size.height);
        SelectObject(back, bitmap);
        FillClientSurface(client, SCRIBBLE);
        BitBlt(client, 0, 0, size.width, size.height, back, 0, 0, SRCCOPY);
        EXPECT_EQ(PixelsOtherThan(client, 0), 0) << "bitmap, round " << round;
        // Both freed scribbled on, so the next round's surfaces may be given that memory.
        FillClientSurface(client, SCRIBBLE);
        BitBlt(back, 0, 0, size.width, size.height, client, 0, 0, SRCCOPY);
        DeleteDC(back);
        DeleteObject(bitmap);
        DestroyClientSurface(client);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewSurfacesTest,
                         testing::Values(Size{"a_few_pixels", 5, 3}, Size{"the_window", 592, 660},
                                         Size{"beyond_one_huge_page", 700, 800}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
