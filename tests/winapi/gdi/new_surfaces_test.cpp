// A new surface is in its colour whatever the memory it is given held before: a client surface
// white, a bitmap black, at sizes that take each way of getting memory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/winapi/gdi/gdi_test_support.h"

namespace {

constexpr std::uint32_t WHITE_RGB = 0x00FFFFFF;
// Neither white nor black, so leftovers from an earlier surface cannot pass for either starting
// colour.
constexpr std::uint32_t SCRIBBLE = 0x00123456;

struct Size {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int width, height;
};

// GoogleTest finds this overload by the type of its argument and prints the name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Size& size, std::ostream* out) {
    *out << size.name;
}

// Counting gives one failure per surface; a check per pixel could give 592 * 660 = 390,720 of them
// at the window's size.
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
    // The first round checks new surfaces and leaves scribbled memory behind; the second checks
    // surfaces that may have been given that memory.
    for (int round = 0; round < 2; ++round) {
        HDC client = CreateClientSurface(size.width, size.height);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(PixelsOtherThan(client, WHITE_RGB), 0) << "client, round " << round;
        HDC back = CreateCompatibleDC(client);
        HBITMAP bitmap = CreateCompatibleBitmap(client, size.width, size.height);
        SelectObject(back, bitmap);
        // The bitmap's pixels are seen only by copying them onto the client. Scribbling on the
        // client first means that a copy that drew nothing, or only a part, is counted as well.
        FillClientSurface(client, SCRIBBLE);
        BitBlt(client, 0, 0, size.width, size.height, back, 0, 0, SRCCOPY);
        EXPECT_EQ(PixelsOtherThan(client, 0), 0) << "bitmap, round " << round;
        // Both freed scribbled on, so the next round's surfaces may be given that memory.
        FillClientSurface(client, SCRIBBLE);
        // The bitmap gets its scribble from the client, so the fill above has to come first, and
        // the DC must still hold the bitmap.
        BitBlt(back, 0, 0, size.width, size.height, client, 0, 0, SRCCOPY);
        DeleteDC(back);
        DeleteObject(bitmap);
        DestroyClientSurface(client);
    }
}

// At four bytes a pixel the sizes take 60, 1,562,880 and 2,240,000 bytes; the last is more than a
// huge page of 2 MiB, 2,097,152 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, NewSurfacesTest,
                         testing::Values(Size{"a_few_pixels", 5, 3}, Size{"the_window", 592, 660},
                                         Size{"beyond_one_huge_page", 700, 800}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::string(info.param.name);
                         });

// Whatever first touches a new client surface finds it white.
TEST(NewClientSurfaceTest, IsWhiteToWhateverTouchesItFirst) {
    constexpr int W = 6, H = 5;
    // Both members are plain function pointers, so the lambdas can capture nothing; they use W, H
    // and SCRIBBLE as constants. Pixels for which black_at is false must be white.
    struct Case {
        const char* name;
        void (*touch)(HDC client, HDC black);  // black: a memory DC with a black W x H bitmap
        bool (*black_at)(int x, int y);
    };
    const Case cases[] = {
        {"drawn_on_in_part",
         [](HDC client, HDC black) { BitBlt(client, 1, 1, 2, 2, black, 0, 0, SRCCOPY); },
         [](int x, int y) {
             // The 2x2 copy at 1,1 covers columns and rows 1 and 2; the other 26 of the 30 pixels
             // must be white although nothing drew them.
             return x >= 1 && x < 3 && y >= 1 && y < 3;
         }},
        {"combined_with_black",
         [](HDC client, HDC black) { BitBlt(client, 0, 0, W, H, black, 0, 0, SRCPAINT); },
         [](int, int) {
             // White ORed with black stays white, so black or leftover pixels under the copy would
             // show.
             return false;
         }},
        {"copied_within",
         [](HDC client, HDC) { BitBlt(client, 2, 1, 3, 3, client, 0, 0, SRCCOPY); },
         [](int, int) {
             return false;
         }},
        {"copied_out_and_back",
         [](HDC client, HDC black) {
             BitBlt(black, 0, 0, W, H, client, 0, 0, SRCCOPY);
             // With the client scribbled over, the white found at the end can only have come back
             // from the bitmap, so the copy out must have read white.
             FillClientSurface(client, SCRIBBLE);
             BitBlt(client, 0, 0, W, H, black, 0, 0, SRCCOPY);
         },
         [](int, int) {
             return false;
         }},
    };
    for (const Case& c : cases) {
        HDC client = CreateClientSurface(W, H);
        HDC black = CreateCompatibleDC(client);
        HBITMAP bitmap = CreateCompatibleBitmap(client, W, H);
        SelectObject(black, bitmap);
        // This must be the first call that reads or draws on the client. The setup above only uses
        // it as a reference for the DC and bitmap, and a PixelAt placed before this would itself
        // be the first touch.
        c.touch(client, black);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(PixelAt(client, x, y), c.black_at(x, y) ? 0u : WHITE_RGB)
                    << c.name << " at " << x << "," << y;
        DeleteDC(black);
        DeleteObject(bitmap);
        DestroyClientSurface(client);
    }
}

}  // namespace
