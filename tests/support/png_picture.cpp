/*
 * Decodes a PNG through libpng's simplified API, header first and pixels second, and packs each
 * RGB triple into one 0x00RRGGBB value. The picture is changed only after both steps succeed.
 */
#include "tests/support/png_picture.h"

#include <png.h>

bool ReadPng(const std::string& path, Picture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> bytes;
    bool read = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (read) {
        image.format = PNG_FORMAT_RGB;
        // The size depends on the format set just above and on the dimensions from the header.
        bytes.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) != 0;
    }
    if (!read) {
        if (error != nullptr) *error = image.message;
        png_image_free(&image);
        return false;
    }
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->pixels.clear();
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture->pixels.push_back(
            static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
    }
    return true;
}
