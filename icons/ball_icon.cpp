/*
 * Magnifies the ball by a whole factor and centres it on a transparent square of RGBA bytes; the
 * overload without a picture loads the built-in one first.
 */
#include "icons/ball_icon.h"

#include <algorithm>

#include "icons/ball_picture.h"

bool DrawBallIcon(int size, std::vector<std::uint8_t>* rgba, std::string* error) {
    BallPicture ball;
    if (!LoadBallPicture(&ball, error)) return false;
    *rgba = DrawBallIcon(ball, size);
    return true;
}

std::vector<std::uint8_t> DrawBallIcon(const BallPicture& ball, int size) {
    // A 15x15 ball at size 64 gets zoom 4 and margins of 2. A ball larger than the icon keeps zoom
    // 1, and its negative margins crop it around the centre.
    const int zoom = std::max(1, size / std::max(ball.width, ball.height));
    const int margin_x = (size - ball.width * zoom) / 2;
    const int margin_y = (size - ball.height * zoom) / 2;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Tested before dividing: -1 / zoom truncates to 0 for any zoom above 1 and would
            // smear the first column or row into the margin.
            if (x < margin_x || y < margin_y) continue;
            const int bx = (x - margin_x) / zoom;
            const int by = (y - margin_y) / zoom;
            if (bx >= ball.width || by >= ball.height) continue;
            const std::int64_t rgb = ball.pixels[static_cast<std::size_t>(by) * ball.width + bx];
            if (rgb < 0) continue;
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
            pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
            pixel[2] = static_cast<std::uint8_t>(rgb);
            pixel[3] = 0xFF;
        }
    }
    return rgba;
}
