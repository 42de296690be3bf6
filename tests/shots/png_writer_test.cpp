// Screenshots as PNG files: exact pixels, and a failure leaves nothing behind.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "shots/png_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an empty
    // path.
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }
    int FilesIn(const fs::path& dir) {
        return static_cast<int>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    // Must stay declared before folder, which is initialised from its path; members are built in
    // declaration order.
    const ScratchFolder scratch{"png"};
    const fs::path folder = scratch.path;
};

TEST_F(PngWriterTest, WritesEightBitRgbPixelsExactly) {
    // Pure red, green and blue show up swapped channels, and 0x123456 has three different bytes.
    const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    const fs::path path = folder / "shot-0001.png";
    std::string error;
    ASSERT_TRUE(WritePng(path.c_str(), pixels, 3, 2, &error)) << error;

    png_image image{};
    // libpng's simplified read refuses an image whose version is not set.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // The format is left as read from the file, so libpng converts nothing and gives three bytes a
    // pixel, R first.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int i = 0; i < 6; ++i) {
        std::uint32_t read = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
        EXPECT_EQ(read, pixels[i]) << i;
    }
    EXPECT_EQ(FilesIn(folder), 1);  // no temporary left beside it
}

TEST_F(PngWriterTest, FailureSaysWhereAndLeavesNoFile) {
    const std::uint32_t pixel = 0;
    struct Case {
        fs::path path;
        const std::uint32_t* pixels;
        int width;
    };
    fs::create_directory(folder / "taken");  // a folder where the file should go
    // In turn: no such folder, a folder in the file's place, zero width, and no pixels.
    const Case cases[] = {
        {folder / "missing" / "shot.png", &pixel, 1},
        {folder / "taken", &pixel, 1},
        {folder / "empty.png", &pixel, 0},
        {folder / "null.png", nullptr, 1},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WritePng(c.path.c_str(), c.pixels, c.width, 1, &error)) << c.path;
        // Found at position 0 means that the message starts with this text.
        EXPECT_EQ(error.find("cannot write " + c.path.string() + ": "), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // FilesIn counts directory entries of every kind, so the folder itself is the one.
    EXPECT_EQ(FilesIn(folder), 1);  // only the folder made above
    EXPECT_EQ(FilesIn(folder / "taken"), 0);
}

}  // namespace
