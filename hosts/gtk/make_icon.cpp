// Draws the program's icon at build time from the game's own ball and its mask: the ball four
// times larger, in whole pixels, on a transparent square.
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "hosts/gtk/ball_picture.h"

namespace {

constexpr int ICON_SIZE = 64;
constexpr int ZOOM = 4;

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong command line and 1 when loading or writing fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.png\n");
        return 2;
    }
    BallPicture ball;
    std::string error;
    if (!LoadBallPicture(&ball, &error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    // A ball 15 pixels wide covers 60, leaving a margin of 2. The same margin serves the rows, so
    // the ball is centred both ways when it is as tall as it is wide.
    const int margin = (ICON_SIZE - ball.width * ZOOM) / 2;
    // All zeros is fully transparent, so the pixels skipped below need no writing.
    std::vector<png_byte> rgba(ICON_SIZE * ICON_SIZE * 4, 0);
    for (int y = 0; y < ICON_SIZE; ++y) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            const int bx = (x - margin) / ZOOM;
            const int by = (y - margin) / ZOOM;
            // The margin has to be tested on x and y themselves: division rounds towards zero, so
            // with a margin of 2, x = 0 would give column 0 and widen the ball.
            if (x < margin || y < margin || bx >= ball.width || by >= ball.height) continue;
            const std::int64_t rgb = ball.pixels[static_cast<std::size_t>(by) * ball.width + bx];
            // A negative value carries no colour and stays transparent.
            if (rgb < 0) continue;
            png_byte* pixel = &rgba[(static_cast<std::size_t>(y) * ICON_SIZE + x) * 4];
            // Each cast keeps the low 8 bits, so 0x123456 becomes 0x12, 0x34, 0x56.
            pixel[0] = static_cast<png_byte>(rgb >> 16);
            pixel[1] = static_cast<png_byte>(rgb >> 8);
            pixel[2] = static_cast<png_byte>(rgb);
            pixel[3] = 0xFF;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = ICON_SIZE;
    image.height = ICON_SIZE;
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows lie packed one after another.
    if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
