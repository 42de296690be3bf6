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
#include "tests/video/video_reader.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
const std::string SHOTS_REPLAY = "'" RELIABILITY_REPLAYS "/three-shots.replay'";

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.')
            names.insert(entry.path().filename().string());
    return names;
}

struct FailingRun {
    const char* what;
    std::string arguments;
    int status;
    std::string error;
};

TEST(VideoRunTest, FailuresSayWhatAndWhereAndLeaveNothingBehind) {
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
        ASSERT_EQ(symlink("/dev/full", (scratch.path + "/full.mkv").c_str()), 0);
        ProgramRun result = RunIn(scratch.path, PROGRAM, failing.arguments);
        EXPECT_EQ(result.status, failing.status) << failing.what;
        EXPECT_EQ(result.err, failing.error) << failing.what;
        EXPECT_EQ(Entries(scratch.path), std::set<std::string>{"full.mkv"}) << failing.what;
    }
}

TEST(VideoRunTest, AFullDiskLeavesNoHalfVideo) {
    ScratchFolder scratch("video");
    // A private 256 KiB file system, where the user namespaces allow one.
    ProgramRun probe = RunIn(scratch.path, "unshare", "-rm sh -c 'mount -t tmpfs none .'");
    if (probe.status != 0) GTEST_SKIP() << "no private mounts here: " << probe.err;
    const std::string command =
        "-rm sh -c 'mkdir disk && mount -t tmpfs -o size=256k none disk && \"" + PROGRAM +
        "\" --headless --replay " + SHOTS_REPLAY +
        " --video disk/clip.mkv --trace disk/trace.jsonl; status=$?; ls -A disk; exit $status'";
    ProgramRun run = RunIn(scratch.path, "unshare", command);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velkor2: cannot write video disk/clip.mkv: No space left on device\n");
    EXPECT_EQ(run.out, "") << "left on the disk";
}

TEST(VideoRunTest, TheTraceAndTheShotsStayTheSameAndFrameKIsTickK) {
    ScratchFolder scratch("video");
    ASSERT_EQ(mkdir((scratch.path + "/plain").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.path + "/filmed").c_str(), 0755), 0);
    const std::string run = "--headless --replay " + SHOTS_REPLAY + " --trace - --shots ";
    ProgramRun plain = RunIn(scratch.path, PROGRAM, run + "plain");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ProgramRun filmed = RunIn(scratch.path, PROGRAM, run + "filmed --video clip.gif --speed 25");
    ASSERT_EQ(filmed.status, 0) << filmed.err;
    EXPECT_EQ(filmed.err, "") << "no progress bar when standard error is no terminal";
    EXPECT_TRUE(filmed.out == plain.out) << "the trace changed";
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
    for (Picture picture; reader.Next(&picture, &error);)
        frames.push_back(picture);
    EXPECT_EQ(error, "");
    EXPECT_EQ(frames.size(), 31u);
    EXPECT_NEAR(reader.facts().last_start, 30 / 25.0, 0.001);
    for (const auto& [frame, shot] : shot_of_frame) {
        Picture picture;
        ASSERT_TRUE(ReadPng(scratch.path + "/plain/" + shot, &picture));
        EXPECT_TRUE(frames.at(frame) == picture) << "frame " << frame;
    }
}

}  // namespace
