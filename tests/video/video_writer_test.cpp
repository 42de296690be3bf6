// The video writer on made-up frames: each format read back with the FFmpeg libraries, its
// scaling, its timing, and its failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/video/psnr.h"
#include "tests/video/video_reader.h"
#include "video/video_writer.h"

namespace {

constexpr int WIDTH = 592;
constexpr int HEIGHT = 660;
// Four levels for each of three components make 4 * 4 * 4 = 64 colours, so a colour's number holds
// two bits for each component, red highest.
constexpr int LEVELS[] = {0x00, 0x80, 0xC0, 0xFF};

// Every colour the game can show, in 8-pixel blocks, and a one-pixel ball that moves.
Picture MadeUpFrame(int k) {
    // The background is white, and the blocks and the ball are drawn over it.
    Picture frame{WIDTH, HEIGHT, std::vector<std::uint32_t>(WIDTH * HEIGHT, 0xFFFFFF)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 8 * 64; ++x) {
            // The row of blocks moves on by one colour each frame, so neighbouring frames differ
            // and a lost or swapped frame is noticed. Colour 27 is 01 10 11 in binary, which picks
            // 0x80, 0xC0 and 0xFF and gives 0x80C0FF.
            int colour = (x / 8 + k) % 64;
            frame.pixels[(100 + y) * WIDTH + x] =
                LEVELS[colour >> 4] << 16 | LEVELS[(colour >> 2) & 3] << 8 | LEVELS[colour & 3];
        }
    // The ball moves one pixel right and one down each frame, from column 40 and row 300. It is
    // the finest detail in the picture and must survive scaling and coding.
    frame.pixels[(300 + k) * WIDTH + 40 + k] = 0x800080;
    return frame;
}

// Builds the expected picture by repeating pixels without blending: at scale 3, columns 0 to 2 all
// read column 0. Scale 1 gives an equal copy.
Picture Scaled(const Picture& picture, int scale) {
    Picture scaled{picture.width * scale, picture.height * scale, {}};
    scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height);
    std::uint32_t* out = scaled.pixels.data();
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
            *out++ = picture.At(x / scale, y / scale);
    return scaled;
}

// Hidden names are counted too, so a temporary file that starts with a dot does not go unnoticed.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// One row of the format table: what the writer is given, and what the reader must then find in the
// file.
struct FormatCase {
    const char* name;
    int scale;
    int rate;
    VideoColour colour;
    bool exact;  // else at least 40 dB
    const char* codec;
    const char* pixels;  // the decoded pixel format
    double last_start;   // of frame FRAMES - 1, in seconds
};

// GoogleTest finds this by its name and argument type and prints a case as "run.gif x1 at 25 fps,
// bgra" instead of its raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.name << " x" << format.scale << " at " << format.rate << " fps, "
         << format.pixels;
}

// Frames are numbered from 0, so the last one starts after FRAMES - 1 = 11 frame lengths.
constexpr int FRAMES = 12;

class VideoWriterFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(VideoWriterFormats, ReadsBackFrameForFrame) {
    const FormatCase& format = GetParam();
    ScratchFolder scratch("video");
    const std::string path = scratch.path + "/" + format.name;
    std::string error;
    {
        // The inner block ends the writer's life before the folder is listed and the file read, so
        // whatever its destructor does is covered as well.
        VideoWriter writer;
        ASSERT_TRUE(
            writer.Open(path, WIDTH, HEIGHT, format.scale, format.rate, format.colour, &error))
            << error;
        for (int k = 0; k < FRAMES; ++k)
            ASSERT_TRUE(writer.AddFrame(MadeUpFrame(k).pixels.data(), &error)) << error;
        // Until Finish succeeds, nothing may stand under the final name, so a half-written video
        // cannot be taken for a whole one.
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "the name is taken before the end";
        ASSERT_TRUE(writer.Finish(&error)) << error;
    }
    EXPECT_EQ(Entries(scratch.path), std::set<std::string>{format.name});

    VideoReader reader;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    int frames = 0;
    // The count also picks the expected frame, so each picture is compared with the one of its own
    // place in the order. Frames beyond the twelfth are still counted, and the check after the
    // loop reports them.
    for (Picture picture; reader.Next(&picture, &error); ++frames) {
        Picture expected = Scaled(MadeUpFrame(frames), format.scale);
        if (format.exact)
            EXPECT_TRUE(picture == expected) << "frame " << frames;
        else
            EXPECT_GE(Psnr(picture, expected), 40.0) << "frame " << frames;
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(frames, FRAMES);
    const VideoFacts& facts = reader.facts();
    EXPECT_EQ(facts.codec, format.codec);
    EXPECT_EQ(facts.pixels, format.pixels);
    // A GIF has no rate, only each frame's time.
    if (facts.codec != "gif") {
        EXPECT_EQ(facts.rate_num, format.rate);
        EXPECT_EQ(facts.rate_den, 1);
    }
    // The tolerance leaves room for containers that keep whole milliseconds, where 11 / 60 =
    // 0.1833 seconds becomes 0.183.
    EXPECT_NEAR(facts.last_start, format.last_start, 0.001);
}

// GIF and MKV must be exact even when halved colour is asked for, while for WebM and MP4 the
// setting decides between yuv420p and yuv444p. The GIF at 60 frames a second is expected at 50,
// its last frame at 11 / 50 = 0.22 seconds.
INSTANTIATE_TEST_SUITE_P(Formats, VideoWriterFormats,
                         testing::Values(FormatCase{"run.gif", 1, 25, VideoColour::Halved, true,
                                                    "gif", "bgra", (FRAMES - 1) / 25.0},
                                         // A GIF frame lasts at least two hundredths of a second.
                                         FormatCase{"run.gif", 3, 60, VideoColour::Full, true,
                                                    "gif", "bgra", (FRAMES - 1) / 50.0},
                                         FormatCase{"run.mkv", 1, 60, VideoColour::Halved, true,
                                                    "ffv1", "bgr0", (FRAMES - 1) / 60.0},
                                         FormatCase{"run.mkv", 4, 60, VideoColour::Full, true,
                                                    "ffv1", "bgr0", (FRAMES - 1) / 60.0},
                                         FormatCase{"run.webm", 1, 60, VideoColour::Full, false,
                                                    "vp9", "yuv444p", (FRAMES - 1) / 60.0},
                                         FormatCase{"run.webm", 2, 10, VideoColour::Full, false,
                                                    "vp9", "yuv444p", (FRAMES - 1) / 10.0},
                                         FormatCase{"run.webm", 2, 60, VideoColour::Halved, false,
                                                    "vp9", "yuv420p", (FRAMES - 1) / 60.0},
                                         FormatCase{"run.mp4", 1, 1000, VideoColour::Full, false,
                                                    "h264", "yuv444p", (FRAMES - 1) / 1000.0},
                                         FormatCase{"run.mp4", 2, 30, VideoColour::Full, false,
                                                    "h264", "yuv444p", (FRAMES - 1) / 30.0},
                                         FormatCase{"run.mp4", 4, 60, VideoColour::Halved, false,
                                                    "h264", "yuv420p", (FRAMES - 1) / 60.0}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. The part after the dot is joined with scale, rate and
                             // pixel format, as in gif_x1_25fps_bgra, which tells apart the cases
                             // of one format.
                             return name.substr(name.find('.') + 1) + "_x" +
                                    std::to_string(info.param.scale) + "_" +
                                    std::to_string(info.param.rate) + "fps_" + info.param.pixels;
                         });

TEST(VideoWriterTest, FailuresSayWhatAndWhereAndLeaveNothing) {
    ScratchFolder scratch("video");
    const std::string full = scratch.path + "/full.mkv";
    const std::string folder = scratch.path + "/clip.gif";
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    // The folder has an accepted ending, so it gets past the check of the name and fails for being
    // a folder.
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    const struct {
        std::string path;
        std::string error;
        bool opens;  // the failure comes with the frames
    } cases[] = {
        {scratch.path + "/run.avi",
         "cannot write video " + scratch.path +
             "/run.avi: its name must end in .gif, .webm, "
             ".mp4 or .mkv",
         false},
        {scratch.path + "/.gif",
         "cannot write video " + scratch.path +
             "/.gif: its name must end in .gif, .webm, "
             ".mp4 or .mkv",
         false},
        {scratch.path + "/missing/run.gif",
         "cannot create video " + scratch.path + "/missing/run.gif: No such file or directory",
         false},
        {folder, "cannot create video " + folder + ": it is a folder", false},
        {full, "cannot write video " + full + ": No space left on device", true},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.path);
        VideoWriter writer;
        std::string error;
        bool ok = writer.Open(failing.path, WIDTH, HEIGHT, 1, 60, VideoColour::Full, &error);
        // The first failure stops the chain, so the error compared is the one from the step that
        // failed. On the full device that may be a frame or only Finish, depending on when data is
        // written out, and the test accepts either.
        for (int k = 0; ok && k < FRAMES; ++k)
            ok = writer.AddFrame(MadeUpFrame(k).pixels.data(), &error);
        if (ok) ok = writer.Finish(&error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, failing.error);
        if (failing.opens) {
            // Once failed, it stays failed, and says why again.
            std::string again;
            EXPECT_FALSE(writer.Finish(&again));
            EXPECT_EQ(again, failing.error);
        }
        // The writer is still alive here, so the failure itself must have cleaned up, not the
        // destructor. The link and the folder have to be left in place.
        EXPECT_EQ(Entries(scratch.path), (std::set<std::string>{"full.mkv", "clip.gif"}));
    }
}

TEST(VideoWriterTest, AnUnfinishedVideoLeavesNothingAndKeepsAnOlderFile) {
    ScratchFolder scratch("video");
    const std::string path = scratch.path + "/run.webm";
    { std::ofstream(path) << "older"; }
    {
        // The writer is destroyed at the end of this block without Finish, as when a run is broken
        // off. The frame added before makes sure there is work to throw away.
        VideoWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, WIDTH, HEIGHT, 1, 60, VideoColour::Full, &error)) << error;
        ASSERT_TRUE(writer.AddFrame(MadeUpFrame(0).pixels.data(), &error)) << error;
    }
    // One name means that no temporary file was left, and the text read below shows that the older
    // file kept its content.
    EXPECT_EQ(Entries(scratch.path), std::set<std::string>{"run.webm"});
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "older");
}

}  // namespace
