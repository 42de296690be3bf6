// Through the real window layer: once the window is erased while the ball is dead, the digit
// area stays white.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/render/render_test_support.h"

namespace {

namespace fs = std::filesystem;

Picture ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.rgb.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return picture;
}

bool ShowsDigit(const Picture& shot, int x, int digit) {
    Picture expected = ResourcePicture(116 + digit);
    for (int y = 0; y < 27; ++y)
        for (int column = 0; column < 16; ++column)
            if (shot.at(x + column, 100 + y) != expected.at(column, y)) return false;
    return true;
}

TEST(ExposeShotTest, DigitAreaStaysWhiteAfterAnEraseWhileTheBallIsDead) {
    const fs::path folder =
        fs::temp_directory_path() / ("velkor2-expose-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "run.replay") << "velkor2-replay 1\n"
                                            "0 command 40005\n"
                                            "1 keydown 0x0D\n"
                                            "1 keydown 0x25\n"  // into the left wall
                                            "19 shot\n"
                                            "20 expose\n"
                                            "21 shot\n"
                                            "22 close\n";
    const std::string command = std::string(VELKOR2_PROGRAM) + " --headless --replay " +
                                (folder / "run.replay").string() + " --shots " + folder.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const Picture before = ReadPng(folder / "shot-0001.png");
    const Picture after = ReadPng(folder / "shot-0002.png");
    ASSERT_EQ(after.width, 592);
    const int budget[] = {3, 4, 0, 0};  // level 3, the clock still at its budget
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ShowsDigit(before, 484 + 16 * i, budget[i])) << i;
    for (int y = 100; y < 127; ++y)
        for (int x = 484; x < 548; ++x) ASSERT_EQ(after.at(x, y), WHITE_RGB) << x << "," << y;
    const Picture caption = ResourcePicture(126);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(after.at(485 + x, 82 + y), caption.at(x, y)) << "the caption is drawn again";
    for (int y = 0; y < 660; ++y)
        for (int x = 0; x < 460; ++x) ASSERT_NE(after.at(x, y), 0x00FFFFu) << "no ball";
    fs::remove_all(folder);
}

}  // namespace
