// Loading bitmap resources: a good one keeps its picture; a broken or missing one is a
// one-line error naming the resource, and no bitmap.
#include <gtest/gtest.h>

#include "tests/support/fixture_resources.h"
#include "tests/winapi/gdi/gdi_test_support.h"
#include "winapi/gdi/gdi_counts.h"

namespace {

// Writes the value low byte first, as BMP headers store it: 999, or 0x3E7, becomes E7 03 00 00.
// Nothing checks the range, so four bytes from at must exist.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

HANDLE LoadById(int id) {
    return LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

TEST(BitmapLoadTest, KeepsRowsInTheirPlace) {
    // Stored bottom-up: the first row given must come out on top.
    HBITMAP bitmap = LoadFixture(720, 2, 3, {RED, RED, CYAN, CYAN, WHITE, BLACK});
    ASSERT_NE(bitmap, nullptr);
    HDC window = CreateClientSurface(2, 3);
    HDC dc = CreateCompatibleDC(window);
    SelectObject(dc, bitmap);
    BitBlt(window, 0, 0, 2, 3, dc, 0, 0, SRCCOPY);
    // Two pixels share a byte, the left one in the high nibble, so the last row's white then black
    // would come out reversed if the nibbles were swapped.
    EXPECT_EQ(PixelAt(window, 1, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(window, 0, 1), 0x00FFFFu);
    EXPECT_EQ(PixelAt(window, 0, 2), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(window, 1, 2), 0x000000u);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DestroyClientSurface(window);
}

TEST(BitmapLoadTest, BrokenBitmapIsAOneLineErrorNamingIt) {
    // 3x2 pixels: headers 54, palette 64, two rows of 4 bytes, 126 bytes in all.
    const std::vector<std::uint8_t> good = MakeBmp(3, 2, {1, 2, 3, 4, 5, 6});
    struct Case {
        void (*mutate)(std::vector<std::uint8_t>&);
        const char* reason;
    };
    // The offsets are those of the BMP headers: 2 file size, 10 start of pixels, 14 header size,
    // 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression, 34 bytes of pixels, 46
    // palette colours. Pixels belong at 54 + 64 = 118, so a start of 60 falls in the palette and
    // 1000 lies beyond the 126 bytes.
    const Case cases[] = {
        {[](auto& b) { b.resize(20); }, "20 bytes is too short"},
        {[](auto& b) { b[0] = 'X'; }, "does not start with \"BM\""},
        {[](auto& b) { Put32(b, 2, 999); }, "file size of 999 bytes, the resource has 126"},
        {[](auto& b) { Put32(b, 14, 12); }, "information header is 12 bytes"},
        {[](auto& b) { Put32(b, 18, 0); }, "size 0x2"},
        {[](auto& b) { Put32(b, 18, 100000); }, "size 100000x2"},
        {[](auto& b) { Put32(b, 22, static_cast<std::uint32_t>(-2)); }, "size 3x-2"},
        {[](auto& b) { b[26] = 2; }, "2 planes"},
        {[](auto& b) { b[28] = 8; }, "8 bits per pixel"},
        {[](auto& b) { Put32(b, 30, 2); }, "compressed"},
        {[](auto& b) { Put32(b, 46, 2); }, "palette has 2 colours"},
        {[](auto& b) { Put32(b, 34, 5); }, "header gives 5 bytes of pixels"},
        {[](auto& b) { Put32(b, 10, 60); }, "inside the headers and palette"},
        {[](auto& b) { Put32(b, 10, 1000); }, "past the end"},
        {[](auto& b) {
             // The size field is lowered along with the data so that the two agree and only the
             // pixel range is wrong: 118 + 8 = 126, four bytes more than are left.
             b.resize(122);
             Put32(b, 2, 122);
         },
         "pixels run from byte 118 to 126, past the end at 122"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh good copy, so faults do not add up and the reason found
        // belongs to this case alone.
        std::vector<std::uint8_t> bytes = good;
        c.mutate(bytes);
        fixture_bitmaps[721] = bytes;
        const int bitmaps = LiveBitmaps();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadById(721), nullptr) << c.reason;
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message.find("bitmap resource 721 (fixture.bmp): "), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The first newline must also be the last character, which makes it exactly one line. For
        // an empty message both sides would be npos and agree, but the prefix check above fails
        // then.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        // A refused load must not leave a bitmap behind in the live count.
        EXPECT_EQ(LiveBitmaps(), bitmaps);
    }
}

TEST(BitmapLoadTest, MissingOrUnsupportedRequestsLoadNothing) {
    // The fixture map is shared by the whole program, so the ID is cleared in case something
    // registered it earlier.
    fixture_bitmaps.erase(722);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadById(722), nullptr);
    // A resource asked for by a string name is refused even where a numeric one would do, and the
    // message has to say so.
    EXPECT_EQ(LoadImageA(nullptr, "FLOOR", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("bitmap resource 722: not built into this program\n"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("numeric ID"), std::string::npos) << messages;
}

}  // namespace
