// Copies of one-colour pictures wait and are made together. Whatever comes after them must see
// the pixels that copies made one at a time would have left.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/fixture_resources.h"
#include "tests/winapi/gdi/gdi_test_support.h"

namespace {

// The same copies, pixel by pixel.
struct Model {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t& At(int x, int y) { return pixels[y * width + x]; }
};

struct Source {
    HDC dc;
    Model picture;
};

void Copy(Model& to, int x, int y, int width, int height, Model& from, DWORD rop) {
    for (int j = 0; j < height && j < from.height; ++j)
        for (int i = 0; i < width && i < from.width; ++i) {
            if (x + i < 0 || x + i >= to.width || y + j < 0 || y + j >= to.height) continue;
            std::uint32_t& pixel = to.At(x + i, y + j);
            const std::uint32_t rgb = from.At(i, j);
            pixel = rop == SRCCOPY ? rgb : rop == SRCAND ? pixel & rgb : pixel | rgb;
        }
}

class PendingFillsTest : public testing::Test {
  protected:
    void SetUp() override {
        client = CreateClientSurface(40, 30);
        FillClientSurface(client, 0xFFFFFF);
        client_model = Model{40, 30, std::vector<std::uint32_t>(40 * 30, 0xFFFFFF)};
        back = CreateCompatibleDC(client);
        back_bitmap = CreateCompatibleBitmap(client, 32, 24);
        SelectObject(back, back_bitmap);
        back_model = Model{32, 24, std::vector<std::uint32_t>(32 * 24, 0)};
        AddSource(7, 5, RED);
        AddSource(4, 9, WHITE);
        AddSource(10, 10, BLACK);
        std::vector<std::uint8_t> mixed(16);
        for (int i = 0; i < 16; ++i)
            mixed[i] = static_cast<std::uint8_t>(i);
        AddSource(4, 4, mixed);
    }
    void TearDown() override {
        for (const Source& source : sources)
            DeleteDC(source.dc);
        for (HBITMAP bitmap : bitmaps)
            DeleteObject(bitmap);
        DeleteDC(back);
        DeleteObject(back_bitmap);
        DestroyClientSurface(client);
    }
    void AddSource(int width, int height, std::uint8_t index) {
        AddSource(width, height, std::vector<std::uint8_t>(width * height, index));
    }
    void AddSource(int width, int height, const std::vector<std::uint8_t>& indices) {
        HBITMAP bitmap =
            LoadFixture(740 + static_cast<int>(bitmaps.size()), width, height, indices);
        HDC dc = CreateCompatibleDC(client);
        SelectObject(dc, bitmap);
        Model picture{width, height, {}};
        for (std::uint8_t index : indices)
            picture.pixels.push_back(VGA_PALETTE[index]);
        bitmaps.push_back(bitmap);
        sources.push_back(Source{dc, picture});
    }
    void ExpectClient(const char* when) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(PixelAt(client, x, y), client_model.At(x, y))
                    << when << ": pixel " << x << "," << y;
    }

    HDC client = nullptr, back = nullptr;
    HBITMAP back_bitmap = nullptr;
    Model client_model, back_model;
    std::vector<HBITMAP> bitmaps;
    std::vector<Source> sources;
};

TEST_F(PendingFillsTest, ALongRunOfCopiesLeavesWhatEachCopyWould) {
    // Tiles of one colour among masks, other colours, both surfaces and presents of the back
    // surface, clipped at every edge; looked at now and then, which makes what waits.
    std::uint32_t seed = 12345;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(bound));
    };
    const DWORD rops[] = {SRCCOPY, SRCCOPY, SRCAND, SRCPAINT};
    for (int step = 0; step < 3000; ++step) {
        const bool onto_back = next(3) != 0;
        HDC to = onto_back ? back : client;
        Model& to_model = onto_back ? back_model : client_model;
        const int x = next(to_model.width + 8) - 6, y = next(to_model.height + 8) - 6;
        if (!onto_back && next(8) == 0) {
            ASSERT_TRUE(BitBlt(client, x, y, 32, 24, back, 0, 0, SRCCOPY));
            Copy(client_model, x, y, 32, 24, back_model, SRCCOPY);
        } else {
            Source& source = sources[next(static_cast<int>(sources.size()))];
            const DWORD rop = rops[next(4)];
            const int width = next(12), height = next(12);
            ASSERT_TRUE(BitBlt(to, x, y, width, height, source.dc, 0, 0, rop));
            Copy(to_model, x, y, width, height, source.picture, rop);
        }
        if (step % 97 == 0) ExpectClient("during the run");
    }
    ExpectClient("after the run");
    BitBlt(client, 3, 2, 32, 24, back, 0, 0, SRCCOPY);
    Copy(client_model, 3, 2, 32, 24, back_model, SRCCOPY);
    ExpectClient("after the back surface is shown");
}

TEST_F(PendingFillsTest, WaitingCopiesSideBySideLeaveTheGapsBetweenThem) {
    struct Case {
        int x, y, width, height;
    };
    // Touching, one pixel apart, overlapping, and offset by a row, so bands split and merge.
    const Case red_copies[] = {{0, 0, 3, 2}, {3, 0, 3, 2}, {7, 0, 2, 3},  {8, 1, 4, 2},
                               {0, 4, 2, 2}, {2, 5, 2, 2}, {20, 4, 7, 5}, {21, 5, 3, 1}};
    for (const Case& c : red_copies) {
        BitBlt(client, c.x, c.y, c.width, c.height, sources[0].dc, 0, 0, SRCCOPY);
        Copy(client_model, c.x, c.y, c.width, c.height, sources[0].picture, SRCCOPY);
    }
    ExpectClient("after copies side by side");
}

TEST_F(PendingFillsTest, APictureCopiedOverWaitingFillsKeepsItsPixelsUntilAFillComesAfterIt) {
    // Red under the mixed picture, which a later red fill partly covers again, then black
    // beside it: the first fill never reaches the picture, the later one does.
    const struct {
        int source, x, y, width, height;
    } copies[] = {{0, 0, 0, 7, 5}, {0, 5, 3, 7, 5}, {3, 2, 1, 4, 4},  {3, 9, 6, 4, 4},
                  {0, 4, 3, 2, 2}, {2, 8, 8, 3, 3}, {3, 30, 20, 4, 4}};
    for (const auto& c : copies) {
        BitBlt(client, c.x, c.y, c.width, c.height, sources[c.source].dc, 0, 0, SRCCOPY);
        Copy(client_model, c.x, c.y, c.width, c.height, sources[c.source].picture, SRCCOPY);
    }
    ExpectClient("after fills and pictures over them");
}

TEST_F(PendingFillsTest, MoreCopiesThanWaitAtOnceAreAllMade) {
    // The red source is 7x5; 1x1 copies of it onto every pixel, then a white one over a few.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            BitBlt(client, x, y, 1, 1, sources[0].dc, 0, 0, SRCCOPY);
    BitBlt(client, 38, 28, 4, 9, sources[1].dc, 0, 0, SRCCOPY);
    for (auto& pixel : client_model.pixels)
        pixel = 0xFF0000;
    Copy(client_model, 38, 28, 4, 9, sources[1].picture, SRCCOPY);
    ExpectClient("after 1200 copies");
}

TEST_F(PendingFillsTest, ASurfaceFreedWithCopiesWaitingTakesThemWithIt) {
    HDC dc = CreateCompatibleDC(client);
    HBITMAP doomed = CreateCompatibleBitmap(client, 20, 20);
    SelectObject(dc, doomed);
    BitBlt(dc, 0, 0, 10, 10, sources[0].dc, 0, 0, SRCCOPY);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(doomed));
    // Copies onto another surface start a new list; nothing reaches the freed pixels.
    BitBlt(client, 0, 0, 10, 10, sources[2].dc, 0, 0, SRCCOPY);
    Copy(client_model, 0, 0, 10, 10, sources[2].picture, SRCCOPY);
    ExpectClient("after the freed surface");
}

TEST_F(PendingFillsTest, ErasingTheClientSurfaceComesAfterWhatWaits) {
    BitBlt(client, 0, 0, 7, 5, sources[0].dc, 0, 0, SRCCOPY);
    FillClientSurface(client, 0x00FF00);
    for (auto& pixel : client_model.pixels)
        pixel = 0x00FF00;
    ExpectClient("after the erase");
}

}  // namespace
