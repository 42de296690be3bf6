/*
 * Decodes a colour bitmap and a mask bitmap, from the embedded resources or from bytes handed in,
 * and merges them into one picture. Both entry points decode the two bitmaps before Combine runs,
 * so a failed decode leaves the caller's picture as it was.
 */
#include "icons/ball_picture.h"

#include "resources/embedded_resources.h"
#include "winapi/gdi/bitmap_resource.h"

namespace {

constexpr int BALL = 106;
constexpr int BALL_MASK = 107;

bool Decode(int id, PixelData* pixels, std::string* error) {
    const EmbeddedResource* resource = FindBitmapResource(id);
    if (resource == nullptr) {
        *error = "no bitmap " + std::to_string(id);
        return false;
    }
    if (!DecodeBitmapResource(resource->bytes, resource->size, pixels, error)) {
        *error = std::string(resource->file) + ": " + *error;
        return false;
    }
    return true;
}

// Indices are packed two to a byte, the left pixel in the high half, in rows of (width + 1) / 2
// bytes. At width 15 a row takes 8 bytes, so x 5, y 2 reads the low half of byte 18.
std::uint32_t Colour(const PixelData& pixels, int x, int y) {
    const std::uint8_t pair =
        pixels.indices[static_cast<std::size_t>(y) * ((pixels.width + 1) / 2) + x / 2];
    return pixels.palette[x % 2 == 0 ? pair >> 4 : pair & 0x0F];
}

// The colours set the size; pixels beyond a smaller mask count as off the ball. That bounds test
// must come before Colour, which checks no range itself.
void Combine(const PixelData& colours, const PixelData& mask, BallPicture* ball) {
    ball->width = colours.width;
    ball->height = colours.height;
    ball->pixels.clear();
    for (int y = 0; y < colours.height; ++y) {
        for (int x = 0; x < colours.width; ++x) {
            // The mask is black where the ball is, as the game blends it.
            const bool on_ball = x < mask.width && y < mask.height && Colour(mask, x, y) == 0;
            // The wider signed type keeps -1 apart from every 32-bit colour.
            ball->pixels.push_back(on_ball ? std::int64_t{Colour(colours, x, y)} : -1);
        }
    }
}

bool DecodeFile(const std::vector<std::uint8_t>& file, const char* what, PixelData* pixels,
                std::string* error) {
    if (DecodeBitmapResource(file.data(), file.size(), pixels, error)) return true;
    *error = std::string(what) + ": " + *error;
    return false;
}

}  // namespace

bool LoadBallPicture(BallPicture* ball, std::string* error) {
    PixelData colours;
    PixelData mask;
    if (!Decode(BALL, &colours, error) || !Decode(BALL_MASK, &mask, error)) return false;
    Combine(colours, mask, ball);
    return true;
}

bool BallPictureFromFiles(const std::vector<std::uint8_t>& ball_file,
                          const std::vector<std::uint8_t>& mask_file, BallPicture* ball,
                          std::string* error) {
    PixelData colours;
    PixelData mask;
    if (!DecodeFile(ball_file, "the ball", &colours, error) ||
        !DecodeFile(mask_file, "the ball's mask", &mask, error))
        return false;
    Combine(colours, mask, ball);
    return true;
}
