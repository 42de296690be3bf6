// Build-time tool, run on the build machine: draws the exe's icon from the ball bitmap and
// its mask at each size Windows asks for, as an icon file for the resource compiler.
//   make_icon_file OUTPUT.ico BALL.bmp MASK.bmp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icons/ball_icon.h"
#include "icons/ball_picture.h"

namespace {

constexpr int SIZES[] = {16, 24, 32, 48, 64, 256};
constexpr std::uint32_t INFO_HEADER_BYTES = 40;
constexpr std::uint32_t DIRECTORY_BYTES = 6;
constexpr std::uint32_t ENTRY_BYTES = 16;

void Put16(std::vector<std::uint8_t>* out, std::uint32_t value) {
    out->push_back(static_cast<std::uint8_t>(value));
    out->push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

bool ReadFile(const char* path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in && !bytes->empty()) return true;
    std::fprintf(stderr, "make_icon_file: cannot read %s\n", path);
    return false;
}

// One icon image: a 32-bit bottom-up DIB whose height counts the colour rows and the rows of
// the 1-bit AND mask after them, as icon resources hold it.
std::vector<std::uint8_t> IconImage(const std::vector<std::uint8_t>& rgba, int size) {
    const std::uint32_t mask_row_bytes = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> image;
    Put32(&image, INFO_HEADER_BYTES);
    Put32(&image, size);
    Put32(&image, 2 * size);
    Put16(&image, 1);
    Put16(&image, 32);
    for (int i = 0; i < 6; ++i)
        Put32(&image, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            image.insert(image.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(mask_row_bytes, 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        image.insert(image.end(), row.begin(), row.end());
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon_file OUTPUT.ico BALL.bmp MASK.bmp\n");
        return 2;
    }
    std::vector<std::uint8_t> ball_file;
    std::vector<std::uint8_t> mask_file;
    if (!ReadFile(argv[2], &ball_file) || !ReadFile(argv[3], &mask_file)) return 1;
    BallPicture ball;
    std::string error;
    if (!BallPictureFromFiles(ball_file, mask_file, &ball, &error)) {
        std::fprintf(stderr, "make_icon_file: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : SIZES)
        images.push_back(IconImage(DrawBallIcon(ball, size), size));

    std::vector<std::uint8_t> file;
    Put16(&file, 0);
    Put16(&file, 1);  // an icon, not a cursor
    Put16(&file, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset =
        DIRECTORY_BYTES + ENTRY_BYTES * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A width or height of 256 is written as 0.
        file.push_back(static_cast<std::uint8_t>(SIZES[i] & 0xFF));
        file.push_back(static_cast<std::uint8_t>(SIZES[i] & 0xFF));
        file.push_back(0);
        file.push_back(0);
        Put16(&file, 1);
        Put16(&file, 32);
        Put32(&file, static_cast<std::uint32_t>(images[i].size()));
        Put32(&file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<std::uint8_t>& image : images)
        file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_icon_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
