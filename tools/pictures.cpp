#include "tools/pictures.h"

#include <algorithm>

#include "tools/glyph_text.h"

namespace {

// Raised tile: light bevel top and left, dark bevel right and bottom, the two
// meeting on the diagonals of the top-right and bottom-left corners.
IndexedImage BevelTile(int size, int light, int dark) {
    IndexedImage tile(size, size, RED);
    const int last = size - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int to_top = y, to_left = x, to_right = last - x, to_bottom = last - y;
            const bool in_light = to_top < light || to_left < light;
            const bool in_dark = to_right < dark || to_bottom < dark;
            if (in_light && in_dark) {
                // Whichever edge is nearer wins; a tie goes to the shadow.
                const bool light_nearer = std::min(to_top, to_left) < std::min(to_right, to_bottom);
                tile.set(x, y, light_nearer ? WHITE : GREY);
            } else if (in_light) {
                tile.set(x, y, WHITE);
            } else if (in_dark) {
                tile.set(x, y, GREY);
            }
        }
    }
    return tile;
}

IndexedImage Floor() {
    return IndexedImage(50, 50, BLACK);
}

IndexedImage Block() {
    IndexedImage tile = BevelTile(30, 2, 3);
    for (int i = 1; i < 29; ++i) {
        tile.set(29, i, TEAL);
        tile.set(i, 29, TEAL);
    }
    for (int y : {0, 29})
        for (int x : {0, 29})
            tile.set(x, y, BLACK);
    return tile;
}

IndexedImage Wall() {
    IndexedImage tile = BevelTile(20, 2, 2);
    // Corners cut off along the diagonal, one pixel each way.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int dx = std::min(x, 19 - x), dy = std::min(y, 19 - y);
            if (dx + dy <= 1) tile.set(x, y, BLACK);
        }
    }
    return tile;
}

// Squared distance from the centre of a size x size picture, in quarter pixels,
// so that even sizes centre between two pixels.
int DistanceSquared4(int x, int y, int size) {
    const int dx = 2 * x - (size - 1), dy = 2 * y - (size - 1);
    return dx * dx + dy * dy;
}

bool InDisc(int x, int y, int size, int diameter) {
    return DistanceSquared4(x, y, size) <= diameter * diameter;
}

IndexedImage Ball() {
    IndexedImage ball(15, 15, BLACK);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            if (InDisc(x, y, 15, 13)) ball.set(x, y, CYAN);
    return ball;
}

// Eight-pointed star: a diamond with its points on the axes joined with a
// square with its corners on the diagonals. Coordinates are doubled.
bool InStar(int dx, int dy, int reach) {
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    return ax + ay <= reach || std::max(ax, ay) * 3 <= reach * 2;
}

IndexedImage BigExplosion() {
    IndexedImage burst(30, 30, BLACK);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (!InDisc(x, y, 30, 24)) continue;
            const int dx = 2 * x - 29, dy = 2 * y - 29;
            // Yellow core, red star, yellow star, red outer ring.
            const bool yellow = InDisc(x, y, 30, 6) || (!InStar(dx, dy, 14) && InStar(dx, dy, 22));
            burst.set(x, y, yellow ? YELLOW : RED);
        }
    }
    // Sparks in the outer ring between the star's points, a few over the
    // yellow, and the white-hot centre.
    static constexpr int kSparks[][2] = {
        {23, 18}, {18, 23}, {10, 23}, {5, 18}, {5, 10},  {10, 5},  {18, 5},  {23, 10},
        {9, 9},   {20, 20}, {9, 20},  {20, 9}, {14, 14}, {15, 15}, {14, 15}, {15, 14},
    };
    for (const auto& spark : kSparks)
        burst.set(spark[0], spark[1], WHITE);
    return burst;
}

IndexedImage SmallExplosion() {
    IndexedImage burst(30, 30, BLACK);
    IndexedImage disc(30, 30, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (InDisc(x, y, 30, 10)) disc.set(x, y, 1);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (!disc.at(x, y)) continue;
            const bool rim = !disc.at(x - 1, y) || !disc.at(x + 1, y) || !disc.at(x, y - 1) ||
                             !disc.at(x, y + 1);
            const bool stroke = x == y || x + y == 29;
            burst.set(x, y, rim || stroke ? RED : YELLOW);
        }
    }
    return burst;
}

// Black on every non-black pixel of the sprite, white elsewhere.
IndexedImage MaskOf(const IndexedImage& sprite) {
    IndexedImage mask(sprite.width, sprite.height, WHITE);
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x)
            if (sprite.at(x, y) != BLACK) mask.set(x, y, BLACK);
    return mask;
}

// The sprite's pixels grown by one towards their four neighbours, so that the
// sprite's black surroundings become a one-pixel rim over the background.
IndexedImage RimmedMaskOf(const IndexedImage& sprite) {
    IndexedImage mask(sprite.width, sprite.height, WHITE);
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            if (sprite.at(x, y) == BLACK) continue;
            mask.set(x, y, BLACK);
            static constexpr int kNeighbours[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& n : kNeighbours)
                if (mask.contains(x + n[0], y + n[1])) mask.set(x + n[0], y + n[1], BLACK);
        }
    }
    return mask;
}

IndexedImage Caption(int width, int height, std::uint8_t paper, std::uint8_t ink,
                     const TextInk& text, Pen pen) {
    IndexedImage image(width, height, paper);
    PaintInk(image, text, pen, ink);
    return image;
}

IndexedImage Caption(int width, int height, std::uint8_t paper, std::uint8_t ink,
                     const TextStyle& style, const char* text, const Area& area) {
    const TextInk rendered = RenderText(style, text);
    return Caption(width, height, paper, ink, rendered, CentredPen(InkBox(rendered), area));
}

std::string FileName(int id, const char* name) {
    return std::to_string(id) + "-" + name + ".bmp";
}

}  // namespace

std::vector<Picture> MakePictures(const CaptionFonts& fonts) {
    // Banners a little heavier than the face, to read over the moving course.
    const TextStyle banner{fonts.japanese, 24, 24, 0, 64};
    const TextStyle clear_banner{fonts.japanese, 22, 22, 0, 64};
    const TextStyle panel{fonts.japanese, 14, 14};

    const IndexedImage ball = Ball();
    const IndexedImage big = BigExplosion();
    const IndexedImage small = SmallExplosion();
    const IndexedImage start =
        Caption(180, 30, BLACK, YELLOW, banner, "ゲームスタート", {0, 3, 179, 26});
    const IndexedImage clear =
        Caption(180, 25, BLACK, YELLOW, clear_banner, "１ステージクリア", {0, 1, 179, 23});

    std::vector<Picture> pictures;
    pictures.push_back({101, FileName(101, "floor"), Floor()});
    pictures.push_back({102, FileName(102, "block"), Block()});
    pictures.push_back({105, FileName(105, "wall"), Wall()});
    pictures.push_back({106, FileName(106, "ball"), ball});
    pictures.push_back({107, FileName(107, "ball-mask"), MaskOf(ball)});
    pictures.push_back({108, FileName(108, "big-explosion"), big});
    pictures.push_back({109, FileName(109, "big-explosion-mask"), MaskOf(big)});
    pictures.push_back({110, FileName(110, "small-explosion"), small});
    pictures.push_back({111, FileName(111, "small-explosion-mask"), RimmedMaskOf(small)});
    pictures.push_back({112, FileName(112, "start-banner"), start});
    pictures.push_back({113, FileName(113, "start-banner-mask"), MaskOf(start)});
    pictures.push_back({114, FileName(114, "clear-banner"), clear});
    pictures.push_back({115, FileName(115, "clear-banner-mask"), MaskOf(clear)});

    // One baseline for all ten digits, so the clock reads as one line; each
    // digit centred across its own cell.
    const TextStyle digit{fonts.digits, 20, 28, 0.2};
    const Area digit_area{0, 5, 15, 24};
    std::vector<TextInk> digits;
    Area digit_rows = {0, 0, 0, 0};
    for (int n = 0; n < 10; ++n) {
        digits.push_back(RenderText(digit, std::string(1, char('0' + n))));
        digit_rows = n == 0 ? InkBox(digits[0]) : Union(digit_rows, InkBox(digits[n]));
    }
    for (int n = 0; n < 10; ++n) {
        const Area own = InkBox(digits[n]);
        const Pen pen =
            CentredPen({own.left, digit_rows.top, own.right, digit_rows.bottom}, digit_area);
        const std::string name = "digit-" + std::to_string(n);
        pictures.push_back({116 + n, FileName(116 + n, name.c_str()),
                            Caption(16, 27, WHITE, BLACK, digits[n], pen)});
    }

    // The panel captions sit centred over the four clock digits (64 pixels);
    // the three level captions share one pen so only the number changes.
    pictures.push_back({126, FileName(126, "time-caption"),
                        Caption(70, 15, WHITE, BLACK, panel, "残り時間", {0, 1, 63, 14})});
    const TextInk levels[3] = {RenderText(panel, "レベル１"), RenderText(panel, "レベル２"),
                               RenderText(panel, "レベル３")};
    const Pen level_pen = CentredPen(
        Union(Union(InkBox(levels[0]), InkBox(levels[1])), InkBox(levels[2])), {0, 3, 63, 14});
    pictures.push_back(
        {127, FileName(127, "level-1"), Caption(70, 19, WHITE, BLACK, levels[0], level_pen)});
    pictures.push_back(
        {128, FileName(128, "level-2"), Caption(64, 19, WHITE, BLACK, levels[1], level_pen)});
    pictures.push_back(
        {129, FileName(129, "level-3"), Caption(67, 18, WHITE, BLACK, levels[2], level_pen)});
    return pictures;
}
