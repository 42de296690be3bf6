// Copies of one-colour pictures wait and are made together. Whatever comes after them must see
// the pixels that copies made one at a time would have left.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/fixture_resources.h"
#include "tests/winapi/gdi/gdi_test_support.h"
#include "winapi/gdi/pending_fills.h"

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

void Copy(Model& to, int x, int y, int width, int height, Model& from, DWORD rop, int source_x = 0,
          int source_y = 0) {
    for (int j = 0; j < height && source_y + j < from.height; ++j)
        for (int i = 0; i < width && source_x + i < from.width; ++i) {
            if (x + i < 0 || x + i >= to.width || y + j < 0 || y + j >= to.height) continue;
            std::uint32_t& pixel = to.At(x + i, y + j);
            const std::uint32_t rgb = from.At(source_x + i, source_y + j);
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
        sources.clear();
        bitmaps.clear();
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

    void CopyOnto(HDC to, Model& model, int x, int y, int width, int height, int source,
                  DWORD rop) {
        BitBlt(to, x, y, width, height, sources[source].dc, 0, 0, rop);
        Copy(model, x, y, width, height, sources[source].picture, rop);
    }
    void Present(int x, int y) {
        BitBlt(client, x, y, 32, 24, back, 0, 0, SRCCOPY);
        Copy(client_model, x, y, 32, 24, back_model, SRCCOPY);
    }

    void EraseClient(std::uint32_t rgb) {
        FillClientSurface(client, rgb);
        for (auto& pixel : client_model.pixels)
            pixel = rgb;
    }
    // What a random run does besides its plain copies.
    struct RunMix {
        bool presents_at_origin = false;  // most presents at (0, 0) rather than anywhere
        bool floors_and_erases = false;   // the back covered whole by tiles; the client erased
    };
    void RunRandomCopies(std::uint32_t seed, RunMix mix) {
        auto next = [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(bound));
        };
        const DWORD rops[] = {SRCCOPY, SRCCOPY, SRCAND, SRCPAINT};
        for (int step = 0; step < 3000; ++step) {
            const bool onto_back = next(3) != 0;
            HDC to = onto_back ? back : client;
            Model& to_model = onto_back ? back_model : client_model;
            int x = next(to_model.width + 8) - 6, y = next(to_model.height + 8) - 6;
            if (mix.floors_and_erases && next(40) == 0) {
                // The black source is 10x10: a floor of its tiles over all of the back.
                for (int ty = 0; ty < 24; ty += 10)
                    for (int tx = 0; tx < 32; tx += 10) {
                        BitBlt(back, tx, ty, 10, 10, sources[2].dc, 0, 0, SRCCOPY);
                        Copy(back_model, tx, ty, 10, 10, sources[2].picture, SRCCOPY);
                    }
            } else if (mix.floors_and_erases && next(60) == 0) {
                EraseClient(0x00FF00);
            } else if (!onto_back && next(8) == 0) {
                if (mix.presents_at_origin && next(4) != 0) x = y = 0;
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

    HDC client = nullptr, back = nullptr;
    HBITMAP back_bitmap = nullptr;
    Model client_model, back_model;
    std::vector<HBITMAP> bitmaps;
    std::vector<Source> sources;
};

TEST_F(PendingFillsTest, ALongRunOfCopiesLeavesWhatEachCopyWould) {
    // Tiles of one colour among masks, other colours, both surfaces and presents of the back
    // surface, clipped at every edge; looked at now and then, which makes what waits.
    RunRandomCopies(12345, RunMix{});
}

TEST_F(PendingFillsTest, PresentsAtTheOriginAmongEverythingElseLeaveWhatCopiesWould) {
    // The back surface shown at the client's origin trades places with it; its picture must
    // still be there for whatever reads it, draws on part of it or erases the client, and the
    // client's pixels beside it must be carried over. Now and then a floor covers it whole.
    RunRandomCopies(777, RunMix{true, true});
}

TEST_F(PendingFillsTest, TheBackShownAtTheOriginKeepsItsPictureWhateverComesNext) {
    const struct {
        const char* name;
        std::function<void()> after_present;
    } cases[] = {
        {"the client erased",
         [&] {
             EraseClient(0x00FF00);
         }},
        {"a copy onto the client over it",
         [&] {
             CopyOnto(client, client_model, 5, 5, 4, 4, 3, SRCCOPY);
         }},
        {"a mask on the back",
         [&] {
             CopyOnto(back, back_model, 2, 2, 4, 4, 3, SRCAND);
         }},
        {"part of the back filled",
         [&] {
             CopyOnto(back, back_model, 0, 0, 7, 5, 0, SRCCOPY);
         }},
        {"a fill onto the client while one waits on the back",
         [&] {
             CopyOnto(back, back_model, 0, 0, 7, 5, 0, SRCCOPY);
             CopyOnto(client, client_model, 36, 0, 4, 9, 1, SRCCOPY);
         }},
        {"the back shown again",
         [&] {
             Present(0, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int frame = 0; frame < 2; ++frame) {
            for (int y = 0; y < 24; y += 4)
                for (int x = 0; x < 32; x += 4)
                    CopyOnto(back, back_model, x, y, 4, 4, frame == 0 ? 3 : 0, SRCCOPY);
            CopyOnto(client, client_model, 34, 2 + frame, 4, 9, 1 - frame, SRCCOPY);
            Present(0, 0);
        }
        c.after_present();
        ExpectClient("after it");
        Present(3, 2);
        ExpectClient("after the back is shown elsewhere");
    }
}

TEST_F(PendingFillsTest, AFloorMadeAgainFillsWhateverChangedSinceTheLastOne) {
    // Frames of a floor, a picture that moves over it and a present at the origin: the two
    // buffers that trade places each keep what their last floor left, which a later floor
    // fills only where something has changed it since.
    auto frame = [this](int n, int floor) {
        const Model& tile = sources[floor].picture;
        for (int y = 0; y < 24; y += tile.height)
            for (int x = 0; x < 32; x += tile.width)
                CopyOnto(back, back_model, x, y, tile.width, tile.height, floor, SRCCOPY);
        CopyOnto(back, back_model, 3 * n, 2 * n, 4, 4, 3, SRCCOPY);
        Present(0, 0);
    };
    const struct {
        const char* name;
        int floor;  // the source the floor is tiled from
        std::function<void()> between;
    } cases[] = {
        {"nothing but the picture moving", 2,
         [] {
         }},
        {"a mask on the back", 2,
         [&] {
             CopyOnto(back, back_model, 8, 8, 4, 4, 3, SRCAND);
         }},
        {"a picture onto the client over the back's", 2,
         [&] {
             CopyOnto(client, client_model, 5, 5, 4, 4, 3, SRCCOPY);
         }},
        {"the client erased", 2,
         [&] {
             EraseClient(0x00FF00);
         }},
        {"a floor of another colour", 2,
         [&] {
             frame(0, 0);
         }},
        {"the back freed and made again", 0,
         [&] {
             // Freed first, so that the new bitmap is likely to get the same memory.
             DeleteDC(back);
             DeleteObject(back_bitmap);
             back_bitmap = CreateCompatibleBitmap(client, 32, 24);
             back = CreateCompatibleDC(client);
             SelectObject(back, back_bitmap);
             back_model.pixels.assign(back_model.pixels.size(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Each buffer's second floor and after: the first present carries the whole client over.
        for (int n = 0; n < 6; ++n) {
            frame(n, c.floor);
            if (n == 3) c.between();
            ExpectClient("after a frame");
        }
        Present(3, 2);
        ExpectClient("after the back is shown elsewhere");
    }
}

TEST_F(PendingFillsTest, AListOfFillsThatRepeatsTheLastOneInPartMakesItsOwn) {
    // A list of fills that begins as the last one did is taken as that list only while it
    // stays the same: one that stops early, leaves one out, or goes on makes its own rectangles
    // and no others. Between the frames the back is drawn over with a picture, so a fill left
    // out shows.
    auto tiles = [this](int first, int count) {  // 4x4 black tiles, row after row
        for (int n = first; n < first + count; ++n)
            CopyOnto(back, back_model, n % 8 * 4, n / 8 * 4, 4, 4, 2, SRCCOPY);
    };
    // Single pixels apart, which no merging joins: a list filled up to its limit exactly.
    auto dots = [this](int count) {
        for (int n = 0; n < count; ++n)
            CopyOnto(back, back_model, n % 16 * 2 + n / 16 % 2, n / 16, 1, 1, 2, SRCCOPY);
    };
    const struct {
        const char* name;
        std::function<void()> last, next;
    } cases[] = {
        {"the same tiles again", [&] { tiles(0, 48); },
         [&] {
             tiles(0, 48);
         }},
        {"only the first half", [&] { tiles(0, 48); },
         [&] {
             tiles(0, 24);
         }},
        {"one left out on the way", [&] { tiles(0, 48); },
         [&] {
             tiles(0, 20);
             tiles(21, 27);
         }},
        {"one more after them", [&] { tiles(0, 48); },
         [&] {
             tiles(0, 48);
             CopyOnto(back, back_model, 30, 20, 2, 2, 2, SRCCOPY);
         }},
        {"another before them", [&] { tiles(0, 48); },
         [&] {
             tiles(47, 1);
             tiles(0, 48);
         }},
        {"a full list, then it, one more and a picture over them", [&] { dots(256); },
         [&] {
             dots(256);
             CopyOnto(back, back_model, 5, 20, 1, 1, 2, SRCCOPY);
             CopyOnto(back, back_model, 8, 18, 4, 4, 3, SRCCOPY);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int frame = 0; frame < 4; ++frame) {
            for (int y = 0; y < 24; y += 4)
                for (int x = 0; x < 32; x += 4)
                    CopyOnto(back, back_model, x, y, 4, 4, 3, SRCCOPY);
            frame < 3 ? c.last() : c.next();
            Present(0, 0);
            ExpectClient("after a frame");
        }
        Present(3, 2);
        ExpectClient("after the back is shown elsewhere");
    }
}

TEST_F(PendingFillsTest, ACopyMadeAgainIsLeftOutOnlyWhereItsPixelsStillStand) {
    // Frames of a floor, tiles from loaded pictures and a present at the origin: a buffer two
    // frames on may still hold a tile where the same tile goes again. Sources 3 and 4 are
    // mixed pictures; drawn is a picture drawn at run time, which may change.
    auto tile = [this](int x, int y, int width, int height, int source, int source_x = 0,
                       int source_y = 0) {
        BitBlt(back, x, y, width, height, sources[source].dc, source_x, source_y, SRCCOPY);
        Copy(back_model, x, y, width, height, sources[source].picture, SRCCOPY, source_x, source_y);
    };
    HDC drawn = nullptr;
    HBITMAP drawn_bitmap = nullptr;
    Model drawn_model;
    auto draw_on_drawn = [&](int source) {
        BitBlt(drawn, 0, 0, 4, 4, sources[source].dc, 0, 0, SRCCOPY);
        Copy(drawn_model, 0, 0, 4, 4, sources[source].picture, SRCCOPY);
    };
    const struct {
        const char* name;
        std::function<void(int)> tiles;  // of frame n, over the floor
        std::function<void()> between;   // after frame 3 is shown
    } cases[] = {
        {"the same tiles every frame",
         [&](int) {
             tile(2, 2, 4, 4, 3);
             tile(20, 10, 4, 4, 4);
         },
         [] {
         }},
        {"a mask over a tile after it",
         [&](int n) {
             tile(2, 2, 4, 4, 3);
             if (n == 3) CopyOnto(back, back_model, 3, 3, 4, 4, 4, SRCAND);
         },
         [] {
         }},
        {"a picture onto the client over a tile", [&](int) { tile(2, 2, 4, 4, 3); },
         [&] {
             CopyOnto(client, client_model, 3, 3, 4, 4, 1, SRCCOPY);
         }},
        {"the client erased", [&](int) { tile(2, 2, 4, 4, 3); },
         [&] {
             EraseClient(0x00FF00);
         }},
        {"another part of the source", [&](int n) { tile(2, 2, 3, 3, 3, n >= 4 ? 1 : 0, 0); },
         [] {
         }},
        {"another source at the same place", [&](int n) { tile(2, 2, 4, 4, n >= 4 ? 4 : 3); },
         [] {
         }},
        {"a tile over it later in the frame, then no more",
         [&](int n) {
             tile(2, 2, 4, 4, 3);
             if (n < 4) tile(4, 4, 4, 4, 4);
         },
         [] {
         }},
        {"a source drawn on",
         [&](int) {
             BitBlt(back, 2, 2, 4, 4, drawn, 0, 0, SRCCOPY);
             Copy(back_model, 2, 2, 4, 4, drawn_model, SRCCOPY);
         },
         [&] {
             draw_on_drawn(4);
         }},
        {"the source freed and another loaded", [&](int) { tile(2, 2, 4, 4, 3); },
         [&] {
             // Freed first, so that the new picture is likely to get the same memory.
             DeleteDC(sources[3].dc);
             DeleteObject(bitmaps[3]);
             std::vector<std::uint8_t> other(16);
             for (int i = 0; i < 16; ++i)
                 other[i] = static_cast<std::uint8_t>(15 - i);
             bitmaps[3] = LoadFixture(760, 4, 4, other);
             sources[3].dc = CreateCompatibleDC(client);
             SelectObject(sources[3].dc, bitmaps[3]);
             for (int i = 0; i < 16; ++i)
                 sources[3].picture.pixels[i] = VGA_PALETTE[other[i]];
         }},
        {"the same tiles onto another surface", [&](int) { tile(2, 2, 4, 4, 3); },
         [&] {
             // Its floor and tile at the same places, shown over the client beside the back's.
             std::swap(back, drawn);
             std::swap(back_model, drawn_model);
             CopyOnto(back, back_model, 0, 0, 4, 4, 2, SRCCOPY);
             tile(2, 2, 4, 4, 4);
             BitBlt(client, 30, 20, 4, 4, back, 0, 0, SRCCOPY);
             Copy(client_model, 30, 20, 4, 4, back_model, SRCCOPY);
             std::swap(back, drawn);
             std::swap(back_model, drawn_model);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<std::uint8_t> mixed(16);
        for (int i = 0; i < 16; ++i)
            mixed[i] = static_cast<std::uint8_t>((i * 7 + 3) % 16);
        AddSource(4, 4, mixed);
        drawn = CreateCompatibleDC(client);
        drawn_bitmap = CreateCompatibleBitmap(client, 4, 4);
        SelectObject(drawn, drawn_bitmap);
        drawn_model = Model{4, 4, std::vector<std::uint32_t>(16, 0)};
        draw_on_drawn(3);
        for (int n = 0; n < 8; ++n) {
            for (int y = 0; y < 24; y += 10)
                for (int x = 0; x < 32; x += 10)
                    CopyOnto(back, back_model, x, y, 10, 10, 2, SRCCOPY);
            c.tiles(n);
            // A picture moving along the bottom, clear of the tiles.
            CopyOnto(back, back_model, 3 * n, 20, 4, 4, 3, SRCCOPY);
            Present(0, 0);
            ExpectClient("after a frame");
            if (n == 3) {
                c.between();
                ExpectClient("after what came between");
            }
        }
        Present(3, 2);
        ExpectClient("after the back is shown elsewhere");
        DeleteDC(drawn);
        DeleteObject(drawn_bitmap);
    }
}

TEST_F(PendingFillsTest, AWriteTheKeptFillsWereNotToldOfStopsTheCheckedBuild) {
    if (!KEPT_FILLS_CHECKED) GTEST_SKIP() << "built without VELKOR2_CHECK_KEPT_FILLS";
    auto frame = [this] {
        for (int y = 0; y < 24; y += 10)
            for (int x = 0; x < 32; x += 10)
                CopyOnto(back, back_model, x, y, 10, 10, 2, SRCCOPY);
        Present(0, 0);
    };
    frame();
    frame();
    // A writer that forgets to tell: the buffer the client shows now is the back's two frames on.
    int width = 0, height = 0;
    const_cast<std::uint32_t*>(ClientSurfacePixels(client, &width, &height))[5 * width + 5] =
        0x123456;
    EXPECT_DEATH(
        {
            frame();
            frame();
        },
        "the fill at 5,5 holds 123456, not 000000");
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
