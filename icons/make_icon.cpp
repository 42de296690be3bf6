// Draws the program's icon at build time, at every size the icon theme is given:
// FOLDER/NxN/velkor2.png.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include "icons/ball_icon.h"

// Stops with status 1 at the first size that fails, leaving the icons already written; a wrong
// argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon FOLDER\n");
        return 2;
    }
    for (int size : ICON_SIZES) {
        std::vector<std::uint8_t> rgba;
        std::string error;
        if (!DrawBallIcon(size, &rgba, &error)) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
        const std::string folder =
            std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
        // mkdir makes one level at a time, so FOLDER comes first. The results are ignored because
        // both folders may exist already; one that could not be made shows as a failed write
        // below.
        mkdir(argv[1], 0755);
        mkdir(folder.c_str(), 0755);
        const std::string path = folder + "/velkor2.png";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size);
        image.height = static_cast<png_uint_32>(size);
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 tells libpng that the rows are tightly packed.
        if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
            std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), image.message);
            return 1;
        }
    }
    return 0;
}
