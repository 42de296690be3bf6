// Through the real window layer: once the window is erased while the ball is dead, the digit
// area stays white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/render/render_test_support.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Compares the 16 x 27 digit picture with the shot at row 100 and stops at the first difference.
// It returns a bool so that the caller can report which of the four places is wrong.
bool ShowsDigit(const Picture& shot, int x, int digit) {
    Picture expected = ResourcePicture(116 + digit);
    for (int y = 0; y < 27; ++y)
        for (int column = 0; column < 16; ++column)
            if (shot.At(x + column, 100 + y) != expected.At(column, y)) return false;
    return true;
}

// Writes a short replay that steers the ball into the wall, takes one shot before the expose and
// one after it, and compares the two pictures.
TEST(ExposeShotTest, DigitAreaStaysWhiteAfterAnEraseWhileTheBallIsDead) {
    const ScratchFolder scratch("expose");
    ASSERT_FALSE(scratch.path.empty());
    const fs::path folder = scratch.path;
    // The stream is a temporary, destroyed at the end of this statement, so the replay is written
    // out and closed before the program is started.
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

    Picture before, after;
    std::string error;
    ASSERT_TRUE(ReadPng(folder / "shot-0001.png", &before, &error)) << "shot-0001.png: " << error;
    ASSERT_TRUE(ReadPng(folder / "shot-0002.png", &after, &error)) << "shot-0002.png: " << error;
    // Checked before the pixel loops, which read columns up to 554.
    ASSERT_EQ(after.width, 592);
    // The budget 3400 is read thousands first, with the digits at x 484, 500, 516 and 532.
    const int budget[] = {3, 4, 0, 0};  // level 3, the clock still at its budget
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ShowsDigit(before, 484 + 16 * i, budget[i])) << i;
    // Columns 484 to 547 are the four digit places of 16 pixels each.
    for (int y = 100; y < 127; ++y)
        for (int x = 484; x < 548; ++x)
            ASSERT_EQ(after.At(x, y), WHITE_RGB) << x << "," << y;
    // The caption shows that a paint did follow the erase, so the white digit area comes from
    // digits left out and not from a frame that was never painted.
    const Picture caption = ResourcePicture(126);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(after.At(485 + x, 82 + y), caption.At(x, y)) << "the caption is drawn again";
    for (int y = 0; y < 660; ++y)
        for (int x = 0; x < 460; ++x)
            ASSERT_NE(after.At(x, y), 0x00FFFFu) << "no ball";
}

}  // namespace
