/*
 * Copies a block out of a picture row by row, keeping the order At() relies on.
 */
#include "tests/support/picture.h"

Picture Picture::Crop(int left, int top, int crop_width, int crop_height) const {
    Picture cropped;
    // The far edges may touch: left 10 and width 5 fit a 15-wide picture.
    if (left < 0 || top < 0 || crop_width < 0 || crop_height < 0 || left + crop_width > width ||
        top + crop_height > height)
        return cropped;
    cropped.width = crop_width;
    cropped.height = crop_height;
    for (int y = top; y < top + crop_height; ++y) {
        for (int x = left; x < left + crop_width; ++x)
            cropped.pixels.push_back(At(x, y));
    }
    return cropped;
}
