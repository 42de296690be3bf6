// Live counts and misuse of device contexts and bitmaps: reported and counted, never a crash.
#include <gtest/gtest.h>

#include <functional>

#include "tests/winapi/gdi/gdi_test_support.h"
#include "winapi/gdi/gdi_counts.h"

namespace {

class GdiHandlesTest : public testing::Test {
  protected:
    void SetUp() override { window = CreateClientSurface(8, 8); }
    void TearDown() override { DestroyClientSurface(window); }
    HDC window = nullptr;
};

TEST_F(GdiHandlesTest, CountsFollowCreationAndDeletion) {
    // The counts cover the whole process and other tests raise the misuse count on purpose, so the
    // tests compare with a snapshot and never with zero.
    const int dcs = LiveMemoryDCs(), bitmaps = LiveBitmaps(), misuses = GdiMisuses();
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 4, 4);
    HBITMAP loaded = LoadFixture(710, 1, 1, {0});
    EXPECT_EQ(LiveMemoryDCs(), dcs + 1);
    // Both ways of making a bitmap count, but the stock bitmap that came with the DC does not: two
    // more, not three.
    EXPECT_EQ(LiveBitmaps(), bitmaps + 2);

    // A new DC holds a stock bitmap of its own; selecting returns what was there before.
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, loaded), bitmap);
    // Putting the stock bitmap back leaves neither of the others selected, so both can be deleted
    // below without counting as misuse.
    EXPECT_EQ(SelectObject(dc, original), loaded);

    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(loaded));
    EXPECT_EQ(LiveMemoryDCs(), dcs);
    EXPECT_EQ(LiveBitmaps(), bitmaps);
    EXPECT_EQ(GdiMisuses(), misuses);
}

// The bitmap is still selected when its DC goes. Deleting the DC has to end that selection, or the
// DeleteObject after it would be refused as in the "bitmap deleted while selected" case.
TEST_F(GdiHandlesTest, DeletingADCFreesItsBitmapForDeletion) {
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 2, 2);
    SelectObject(dc, bitmap);
    const int misuses = GdiMisuses();
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GdiMisuses(), misuses);
}

// Each case commits one misuse, returns whether the call was refused, and frees whatever valid
// objects it made. That cleanup matters, because the loop expects the live counts to be the same
// before and after.
TEST_F(GdiHandlesTest, MisuseIsReportedAndCounted) {
    struct Case {
        const char* what;
        std::function<bool()> misuse;  // true when the call reported failure
        const char* message;
    };
    const Case cases[] = {
        {"DC freed twice",
         [&] {
             HDC dc = CreateCompatibleDC(window);
             DeleteDC(dc);
             return !DeleteDC(dc);
         },
         "DeleteDC: handle"},
        {"bitmap freed twice",
         [&] {
             HBITMAP b = CreateCompatibleBitmap(window, 1, 1);
             DeleteObject(b);
             return !DeleteObject(b);
         },
         "already freed"},
        {"freed bitmap selected",
         [&] {
             HDC dc = CreateCompatibleDC(window);
             HBITMAP b = CreateCompatibleBitmap(window, 1, 1);
             DeleteObject(b);
             // A refused selection must leave the DC usable, so that it can still be deleted
             // normally.
             bool failed = SelectObject(dc, b) == nullptr;
             DeleteDC(dc);
             return failed;
         },
         "SelectObject: handle"},
        {"copy from a freed DC",
         [&] {
             HDC dc = CreateCompatibleDC(window);
             DeleteDC(dc);
             return !BitBlt(window, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
         },
         "BitBlt: handle"},
        {"stale handle after its slot is reused",
         [&] {
             HDC old_dc = CreateCompatibleDC(window);
             DeleteDC(old_dc);
             // Made straight after the deletion, the new DC is likely to get the old one's slot.
             // The old handle must still be refused, and deleting the new one must succeed, which
             // shows that the stale call did not free it.
             HDC new_dc = CreateCompatibleDC(window);
             bool failed = !DeleteDC(old_dc);
             return failed && DeleteDC(new_dc);
         },
         "already freed"},
        {"DC passed as a bitmap",
         [&] {
             HDC dc = CreateCompatibleDC(window);
             // The refused call must not free the DC either; the DeleteDC after it does, and the
             // live count returns to its start.
             bool failed = !DeleteObject(dc);
             DeleteDC(dc);
             return failed;
         },
         "is a memory device context, not a bitmap"},
        {"bitmap in two DCs",
         [&] {
             HDC a = CreateCompatibleDC(window), b = CreateCompatibleDC(window);
             HBITMAP bitmap = CreateCompatibleBitmap(window, 1, 1);
             SelectObject(a, bitmap);
             bool failed = SelectObject(b, bitmap) == nullptr;
             // The DCs go first because the bitmap stays selected into the first one until that is
             // deleted.
             DeleteDC(a);
             DeleteDC(b);
             DeleteObject(bitmap);
             return failed;
         },
         "already selected into another"},
        {"bitmap deleted while selected",
         [&] {
             HDC dc = CreateCompatibleDC(window);
             HBITMAP bitmap = CreateCompatibleBitmap(window, 1, 1);
             SelectObject(dc, bitmap);
             bool failed = !DeleteObject(bitmap);
             DeleteDC(dc);
             // The refused delete left the bitmap alive. With its DC gone this second one
             // succeeds; without it the live count would end one too high.
             DeleteObject(bitmap);
             return failed;
         },
         "still selected"},
        {"made-up handle", [&] { return !DeleteDC(reinterpret_cast<HDC>(0x7777)); },
         "never gave out"},
        {"client surface destroyed twice",
         [&] {
             HDC surface = CreateClientSurface(2, 2);
             DestroyClientSurface(surface);
             DestroyClientSurface(surface);
             // Starting at -1 shows that the lookup itself wrote the zero: a dead surface gives a
             // null pointer and a width of 0, not untouched outputs.
             int width = -1, height = -1;
             return ClientSurfacePixels(surface, &width, &height) == nullptr && width == 0;
         },
         "DestroyClientSurface: handle"},
    };
    for (const Case& c : cases) {
        const int dcs = LiveMemoryDCs(), bitmaps = LiveBitmaps(), misuses = GdiMisuses();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.misuse()) << c.what;
        std::string messages = testing::internal::GetCapturedStderr();
        // Greater than, not exactly one more, because a case may make several bad calls, as the
        // one that destroys a surface twice and then looks it up does.
        EXPECT_GT(GdiMisuses(), misuses) << c.what;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
        // A refused call may neither free something that is alive nor leave something new behind.
        EXPECT_EQ(LiveMemoryDCs(), dcs) << c.what;
        EXPECT_EQ(LiveBitmaps(), bitmaps) << c.what;
    }
}

// Zero, negative and oversized dimensions each give null, and the message repeats the size asked
// for as width x height. A null result means there is nothing to free here.
TEST_F(GdiHandlesTest, SizesOutsideTheLimitsMakeNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateCompatibleBitmap(window, 0, 10), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(window, 10, -1), nullptr);
    EXPECT_EQ(CreateClientSurface(100000, 10), nullptr);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("CreateCompatibleBitmap: size 0x10"), std::string::npos) << messages;
    EXPECT_NE(messages.find("CreateClientSurface: size 100000x10"), std::string::npos) << messages;
}

}  // namespace
