// The program writing videos: its usage errors and failures, and that a video changes neither
// the trace nor the shots of a run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/video/psnr.h"
#include "tests/video/video_reader.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
// The inner quotes keep the path one argument on the command line that the tests put together.
const std::string SHOTS_REPLAY = "'" RELIABILITY_REPLAYS "/three-shots.replay'";

// The set is sorted, so two folders compare directly and the last name is at rbegin. Names that
// begin with a dot are not counted.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.')
            names.insert(entry.path().filename().string());
    return names;
}

// In the cases below, status 2 stands for arguments the program refuses and 1 for a video it
// cannot create or write. The error is the whole of standard error, with its newline, and `what`
// only labels a failed check.
struct FailingRun {
    const char* what;
    std::string arguments;
    int status;
    std::string error;
};

TEST(VideoRunTest, FailuresSayWhatAndWhereAndLeaveNothingBehind) {
    // Most cases ask for a trace as well, so a trace.jsonl left after a failure shows up in the
    // folder check.
    const std::string run = "--headless --replay " + SHOTS_REPLAY + " --trace trace.jsonl";
    const FailingRun runs[] = {
        {"an unknown extension", run + " --video clip.avi", 2,
         "velkor2: --video clip.avi: the name must end in .gif, .webm, .mp4 or .mkv (see "
         "velkor2 --help)\n"},
        {"no extension", run + " --video clip", 2,
         "velkor2: --video clip: the name must end in .gif, .webm, .mp4 or .mkv (see velkor2 "
         "--help)\n"},
        {"in a window", "--replay " + SHOTS_REPLAY + " --video clip.gif", 2,
         "velkor2: --video works only with --headless (see velkor2 --help)\n"},
        {"a scale without a video", run + " --video-scale 2", 2,
         "velkor2: --video-scale works only with --video (see velkor2 --help)\n"},
        {"a hold without a video", run + " --video-hold 1", 2,
         "velkor2: --video-hold works only with --video (see velkor2 --help)\n"},
        {"full colour without a video", run + " --video-exact", 2,
         "velkor2: --video-exact works only with --video (see velkor2 --help)\n"},
        {"a hold too long", run + " --video clip.gif --video-hold 61", 2,
         "velkor2: --video-hold must be a whole number of seconds from 0 to 60, not '61' (see "
         "velkor2 --help)\n"},
        {"a hold in parts of a second", run + " --video clip.gif --video-hold 0.5", 2,
         "velkor2: --video-hold must be a whole number of seconds from 0 to 60, not '0.5' (see "
         "velkor2 --help)\n"},
        {"an odd scale for halved colour", run + " --video clip.mp4 --video-scale 3", 2,
         "velkor2: --video-scale 3: a 4:2:0 .mp4 needs 2 or 4, or --video-exact (see velkor2 "
         "--help)\n"},
        {"nothing to run", "--headless --video clip.webm", 2,
         "velkor2: --headless needs --replay FILE or --demo [LEVEL] (see velkor2 --help)\n"},
        {"a scale too large", run + " --video clip.gif --video-scale 5", 2,
         "velkor2: --video-scale must be 1, 2, 3 or 4, not '5' (see velkor2 --help)\n"},
        {"a speed too low", run + " --video clip.gif --speed 9", 2,
         "velkor2: --speed must be a whole number from 10 to 1000, not '9' (see velkor2 "
         "--help)\n"},
        {"a speed that is no number", run + " --video clip.gif --speed 60fps", 2,
         "velkor2: --speed must be a whole number from 10 to 1000, not '60fps' (see velkor2 "
         "--help)\n"},
        {"the trace's name",
         "--headless --replay " + SHOTS_REPLAY + " --trace clip.gif --video clip.gif", 2,
         "velkor2: --trace and --video name the same file clip.gif\n"},
        {"a missing folder", run + " --video missing/clip.gif", 1,
         "velkor2: cannot create video missing/clip.gif: No such file or directory\n"},
        {"a full device", run + " --video full.mkv", 1,
         "velkor2: cannot write video full.mkv: No space left on device\n"},
    };
    for (const FailingRun& failing : runs) {
        ScratchFolder scratch("video");
        // The link opens like an ordinary file, but each write to /dev/full fails with "No space
        // left on device". It is there in every case, and it must outlive the failed run that
        // writes through it.
        ASSERT_EQ(symlink("/dev/full", (scratch.path + "/full.mkv").c_str()), 0);
        ProgramRun result = RunIn(scratch.path, PROGRAM, failing.arguments);
        EXPECT_EQ(result.status, failing.status) << failing.what;
        EXPECT_EQ(result.err, failing.error) << failing.what;
        // The folder is new for each case, so the link is the one name expected, and an extra
        // entry comes from this case's run.
        EXPECT_EQ(Entries(scratch.path), std::set<std::string>{"full.mkv"}) << failing.what;
    }
}

TEST(VideoRunTest, AFullDiskLeavesNoHalfVideo) {
    ScratchFolder scratch("video");
    // A private 256 KiB file system, where the user namespaces allow one.
    ProgramRun probe = RunIn(scratch.path, "unshare", "-rm sh -c 'mount -t tmpfs none .'");
    if (probe.status != 0) GTEST_SKIP() << "no private mounts here: " << probe.err;
    // The mount exists only inside the namespace and vanishes with it, so the listing has to run
    // in the same shell. The program's status is saved before ls replaces it and handed back by
    // exit. The -A lists hidden names too, so a temporary file under such a name would be seen.
    const std::string command =
        "-rm sh -c 'mkdir disk && mount -t tmpfs -o size=256k none disk && \"" + PROGRAM +
        "\" --headless --replay " + SHOTS_REPLAY +
        " --video disk/clip.mkv --trace disk/trace.jsonl; status=$?; ls -A disk; exit $status'";
    ProgramRun run = RunIn(scratch.path, "unshare", command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velkor2: cannot write video disk/clip.mkv: No space left on device\n");
    // The trace goes to a file, so standard output holds just the listing. Empty means that
    // neither the video nor the trace was left.
    EXPECT_EQ(run.out, "") << "left on the disk";
}

TEST(VideoRunTest, TheTraceAndTheShotsStayTheSameAndFrameKIsTickK) {
    ScratchFolder scratch("video");
    ASSERT_EQ(mkdir((scratch.path + "/plain").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.path + "/filmed").c_str(), 0755), 0);
    // The trace goes to standard output, where the two runs can be compared directly, and each run
    // puts its shots in its own folder.
    const std::string run = "--headless --replay " + SHOTS_REPLAY + " --trace - --shots ";
    ProgramRun plain = RunIn(scratch.path, PROGRAM, run + "plain");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // At 25 frames a second a GIF frame lasts exactly 4 hundredths of a second, the unit GIF times
    // are kept in, so the times below need no rounding.
    ProgramRun filmed = RunIn(scratch.path, PROGRAM, run + "filmed --video clip.gif --speed 25");
    ASSERT_EQ(filmed.status, 0) << filmed.err;
    EXPECT_EQ(filmed.err, "") << "no progress bar when standard error is no terminal";
    EXPECT_TRUE(filmed.out == plain.out) << "the trace changed";
    // The names are compared first, because the loop after this goes through the plain folder
    // alone and would miss an extra shot in the other.
    EXPECT_EQ(Entries(scratch.path + "/filmed"), Entries(scratch.path + "/plain"));
    for (const std::string& name : Entries(scratch.path + "/plain"))
        EXPECT_TRUE(FileText(scratch.path + "/plain/" + name) ==
                    FileText(scratch.path + "/filmed/" + name))
            << name;

    // The replay's shots come at ticks 0, 5 and 20, before the other events of their tick;
    // the run closes after tick 30.
    const std::pair<int, const char*> shot_of_frame[] = {
        {0, "shot-0001.png"}, {5, "shot-0002.png"}, {20, "shot-0003.png"}};
    std::vector<Picture> frames;
    VideoReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(scratch.path + "/clip.gif", &error)) << error;
    // Next returns false both at the end and on a failure, so the error has to be checked after
    // the loop to tell a full read from a broken one.
    for (Picture picture; reader.Next(&picture, &error);)
        frames.push_back(picture);
    EXPECT_EQ(error, "");
    // Then the last picture for the two seconds of the default hold.
    ASSERT_EQ(frames.size(), 31u + 2 * 25);
    // Ticks 0 to 30 give 31 frames and the hold 50 more, 81 in all. The last is frame 80, which
    // starts at 80 / 25 = 3.2 seconds.
    EXPECT_NEAR(reader.facts().last_start, (30 + 2 * 25) / 25.0, 0.001);
    for (std::size_t frame = 31; frame < frames.size(); ++frame)
        EXPECT_TRUE(frames[frame] == frames[30]) << "held frame " << frame;
    // The frame's index is the tick of its shot, so a frame dropped or doubled at the start would
    // shift these matches.
    for (const auto& [frame, shot] : shot_of_frame) {
        Picture picture;
        ASSERT_TRUE(ReadPng(scratch.path + "/plain/" + shot, &picture));
        EXPECT_TRUE(frames.at(frame) == picture) << "frame " << frame;
    }
}

// Each game pixel as a 2x2 block, as the default MP4 and WebM show it.
Picture Doubled(const Picture& picture) {
    // The pixels start empty and are appended row by row, so the loops must run with y outside and
    // x inside. Columns 0 and 1 both read column 0 of the source, columns 2 and 3 read column 1.
    Picture doubled{picture.width * 2, picture.height * 2, {}};
    for (int y = 0; y < doubled.height; ++y)
        for (int x = 0; x < doubled.width; ++x)
            doubled.pixels.push_back(picture.At(x / 2, y / 2));
    return doubled;
}

// The route through level 1 by --demo, the stage clear held for two seconds after the goal.
TEST(VideoRunTest, ADemoVideoHoldsTheClearAfterTheGoal) {
    ScratchFolder scratch("video");
    ASSERT_EQ(mkdir((scratch.path + "/shots").c_str(), 0755), 0);
    // The route ends at the goal with a shot of it.
    ProgramRun shot =
        RunIn(scratch.path, PROGRAM,
              "--headless --replay '" DEMO_ROUTES "/clear-level-1.replay' --shots shots");
    ASSERT_EQ(shot.status, 0) << shot.err;
    const auto shots = Entries(scratch.path + "/shots");
    ASSERT_FALSE(shots.empty());
    Picture clear;
    // The shot numbers are padded with zeros, so the last name in sorted order is the last shot
    // taken, the one at the goal.
    ASSERT_TRUE(ReadPng(scratch.path + "/shots/" + *shots.rbegin(), &clear));
    // The tick at which the route reaches the goal. A change to the route or to the game's motion
    // that moves the goal must change this number too.
    constexpr int GOAL_TICK = 1498;

    // Neither a speed nor a hold is given, so this run also checks the defaults of 60 frames a
    // second and two seconds.
    ProgramRun run = RunIn(scratch.path, PROGRAM, "--headless --demo 1 --video clip.gif");
    ASSERT_EQ(run.status, 0) << run.err;
    VideoReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(scratch.path + "/clip.gif", &error)) << error;
    int frames = 0;
    int clear_frames = 0;
    // The GIF is compared pixel for pixel with the shot, and each exact match counts as one frame
    // of the clear.
    for (Picture picture; reader.Next(&picture, &error); ++frames)
        clear_frames += picture == clear;
    EXPECT_EQ(error, "");
    // Ticks 0 to 1498 make 1499 frames, and the hold adds 120, for 1619.
    EXPECT_EQ(frames, GOAL_TICK + 1 + 2 * 60);
    // The goal's own frame and the 120 held ones make 121. A higher count would mean the clear is
    // shown before the goal, a lower one that a held frame differs.
    EXPECT_EQ(clear_frames, 1 + 2 * 60);
}

// The codec is the name of the decoder that reads the file back, as VideoReader reports it.
struct DefaultVideo {
    const char* name;
    const char* codec;
};

// The files made to be shared: halved colour at scale 2, where each game pixel is one block of
// colour, so they stay close to the shots.
TEST(VideoRunTest, DefaultMp4AndWebmAreHalvedColourAtScaleTwo) {
    ScratchFolder scratch("video");
    ASSERT_EQ(mkdir((scratch.path + "/shots").c_str(), 0755), 0);
    ProgramRun shot =
        RunIn(scratch.path, PROGRAM, "--headless --replay " + SHOTS_REPLAY + " --shots shots");
    ASSERT_EQ(shot.status, 0) << shot.err;
    // The replay's shots come at ticks 0, 5 and 20, and it ends after tick 30.
    const std::pair<int, const char*> shot_of_frame[] = {
        {0, "shot-0001.png"}, {5, "shot-0002.png"}, {20, "shot-0003.png"}};
    // Neither --video-exact nor --video-scale is passed, so the pixel format and the size found
    // below are the program's own defaults.
    for (const DefaultVideo& video : {DefaultVideo{"clip.mp4", "h264"}, {"clip.webm", "vp9"}}) {
        SCOPED_TRACE(video.name);
        ProgramRun run = RunIn(scratch.path, PROGRAM,
                               "--headless --replay " + SHOTS_REPLAY + " --video " + video.name);
        ASSERT_EQ(run.status, 0) << run.err;
        VideoReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(scratch.path + "/" + video.name, &error)) << error;
        EXPECT_EQ(reader.facts().codec, video.codec);
        EXPECT_EQ(reader.facts().pixels, "yuv420p");
        std::vector<Picture> frames;
        for (Picture picture; reader.Next(&picture, &error);)
            frames.push_back(picture);
        EXPECT_EQ(error, "");
        // 31 frames for ticks 0 to 30 and 120 held make 151, the last starting at 150 / 60 = 2.5
        // seconds. The count is asserted because frames are indexed without a bounds check further
        // down.
        ASSERT_EQ(frames.size(), 31u + 2 * 60);
        EXPECT_NEAR(reader.facts().last_start, (30 + 2 * 60) / 60.0, 0.001);
        for (const auto& [frame, name] : shot_of_frame) {
            Picture picture;
            ASSERT_TRUE(ReadPng(scratch.path + "/shots/" + name, &picture));
            // The shot is doubled first because Psnr gives 0 for different sizes, which also makes
            // this a check of the scale. 40 dB allows a mean squared error of about 6.5 per
            // component.
            EXPECT_GE(Psnr(frames[frame], Doubled(picture)), 40.0) << "frame " << frame;
        }
    }
}

}  // namespace
