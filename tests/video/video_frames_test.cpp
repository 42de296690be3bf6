// Every frame of a run through a start, the course, a stage clear, a crash with both
// explosions and a Reset, in each format, against the shot of its tick: GIF and FFV1 pixel for
// pixel, VP9 and H.264 within 40 dB, with the right number of frames at the right rate.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/video/psnr.h"
#include "tests/video/video_reader.h"

namespace {

const std::string PROGRAM = VELKOR2_PROGRAM;
const std::string REPLAYS = RELIABILITY_REPLAYS;
// The shots are the slow part: four runs make them, each shooting every fourth tick, and each
// format's case reads the same set.
constexpr int RUNS = 4;

struct Line {
    long long tick;
    std::string text;
};

// The stage clear and what follows it, without their shots and activation changes (a tick
// spent inactive has no frame).
std::vector<Line> CrossingEvents() {
    std::vector<Line> lines;
    for (const char* name : {"/stage-clear.replay", "/after-clear.replay"}) {
        std::istringstream file(FileText(REPLAYS + name));
        std::string text;
        std::getline(file, text);
        while (std::getline(file, text)) {
            long long tick = 0;
            char event[16] = "";
            if (std::sscanf(text.c_str(), "%lld %15s", &tick, event) != 2) continue;
            if (std::string(event) == "shot" || std::string(event) == "activate") continue;
            lines.push_back({tick, text});
        }
    }
    return lines;
}

// The events with a shot at every tick k of this run, ahead of the other events of tick k.
std::string ShootingReplay(const std::vector<Line>& events, int run) {
    std::string replay = "velkor2-replay 1\n";
    std::size_t next = 0;
    for (long long tick = 0; tick <= events.back().tick; ++tick) {
        if (tick % RUNS == run) replay += std::to_string(tick) + " shot\n";
        for (; next < events.size() && events[next].tick == tick; ++next)
            replay += events[next].text + "\n";
    }
    return replay;
}

struct Format {
    const char* name;
    bool exact;  // else at least 40 dB
};
const Format FORMATS[] = {
    {"clip.gif", true}, {"clip.mkv", true}, {"clip.webm", false}, {"clip.mp4", false}};

void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// What tells this build of the program from another: shots of an older one are made again.
std::string ProgramStamp() {
    struct stat facts {};
    if (stat(PROGRAM.c_str(), &facts) != 0) return "";
    return std::to_string(facts.st_size) + " " + std::to_string(facts.st_mtim.tv_sec) + "." +
           std::to_string(facts.st_mtim.tv_nsec) + "\n";
}

// The shots of every tick, with their runs' traces, in the build tree: made by the first case
// that needs them while the others wait on the lock, so CTest can run the formats side by side.
void MakeSharedShots(const std::vector<Line>& events) {
    const std::string folder = SHOTS_CACHE;
    const int lock = open((folder + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const std::string stamp = ProgramStamp();
    if (stamp.empty() || FileText(folder + "/made-for") != stamp) {
        std::string command = "-c 'rm -rf \"" + folder + "\" && mkdir \"" + folder + "\" && cd \"" +
                              folder + "\" && { ";
        for (int run = 0; run < RUNS; ++run) {
            const std::string n = std::to_string(run);
            WriteFile(folder + ".run-" + n + ".replay", ShootingReplay(events, run));
            command += "(mkdir shots-" + n + "; \"" + PROGRAM + "\" --headless --replay \"" +
                       folder + ".run-" + n + ".replay\" --shots shots-" + n + " --trace trace-" +
                       n + "; echo $? >status-" + n + ") & ";
        }
        ProgramRun all = RunIn("/", "sh", command + "wait; }'");
        ASSERT_EQ(all.status, 0) << all.err;
        ASSERT_EQ(all.err, "");
        for (int run = 0; run < RUNS; ++run) {
            const std::string n = std::to_string(run);
            ASSERT_EQ(FileText(folder + "/status-" + n), "0\n") << "shooting run " << n;
            ASSERT_TRUE(FileText(folder + "/trace-" + n) == FileText(folder + "/trace-0"))
                << "the trace of shooting run " << n;
        }
        WriteFile(folder + "/made-for", stamp);
    }
    close(lock);
}

std::string ShotOfTick(const std::string& folder, int tick) {
    char name[64];
    std::snprintf(name, sizeof name, "/shots-%d/shot-%04d.png", tick % RUNS, tick / RUNS + 1);
    return folder + name;
}

// The next frame of a video against the shot of its tick; empty, or what is wrong.
std::string CheckFrame(VideoReader* reader, const Format& format, int tick, const Picture& shot) {
    Picture frame;
    std::string error;
    if (!reader->Next(&frame, &error))
        return "no frame " + std::to_string(tick) + (error.empty() ? "" : ": " + error);
    if (format.exact ? frame == shot : Psnr(frame, shot) >= 40.0) return "";
    return "frame " + std::to_string(tick) +
           " differs from its shot: " + std::to_string(Psnr(frame, shot)) + " dB";
}

class VideoFramesTest : public testing::TestWithParam<Format> {};

TEST_P(VideoFramesTest, EveryFrameIsTheShotOfItsTick) {
    const Format& format = GetParam();
    ScratchFolder scratch("video-frames");
    const std::vector<Line> events = CrossingEvents();
    const long long ticks = events.back().tick;
    ASSERT_EQ(ticks, 3060);
    ASSERT_NO_FATAL_FAILURE(MakeSharedShots(events));
    const std::string shots = SHOTS_CACHE;

    std::string plain = "velkor2-replay 1\n";
    for (const Line& line : events)
        plain += line.text + "\n";
    ASSERT_NO_FATAL_FAILURE(WriteFile(scratch.path + "/run.replay", plain));
    ProgramRun run = RunIn(scratch.path, PROGRAM,
                           std::string("--headless --replay run.replay --video-exact ") +
                               "--video-hold 0 --video " + format.name + " --trace trace");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.err, "");
    const std::string trace = FileText(scratch.path + "/trace");
    EXPECT_TRUE(trace == FileText(shots + "/trace-0")) << "the trace";
    EXPECT_NE(trace.find("\"explosion_stage\":2"), std::string::npos);
    EXPECT_NE(trace.find("\"goal_reached\":1"), std::string::npos);

    VideoReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(scratch.path + "/" + format.name, &error)) << error;
    // Each shot is read while the frame of the one before is checked.
    Picture shot;
    ASSERT_TRUE(ReadPng(ShotOfTick(shots, 0), &shot));
    for (int tick = 0; tick <= ticks; ++tick) {
        Picture next_shot;
        auto next = std::async(std::launch::async, [&] {
            return tick == ticks || ReadPng(ShotOfTick(shots, tick + 1), &next_shot);
        });
        const std::string fault = CheckFrame(&reader, format, tick, shot);
        ASSERT_TRUE(next.get()) << "no shot of tick " << tick + 1;
        ASSERT_EQ(fault, "");
        shot = std::move(next_shot);
    }
    Picture extra;
    EXPECT_FALSE(reader.Next(&extra, &error)) << "more frames than ticks";
    EXPECT_EQ(error, "");
    const VideoFacts& facts = reader.facts();
    if (facts.codec == "gif") {
        // Never shorter than two hundredths of a second: 50 frames a second.
        EXPECT_NEAR(facts.last_start, ticks / 50.0, 0.001);
    } else {
        EXPECT_EQ(facts.rate_num, 60);
        EXPECT_EQ(facts.rate_den, 1);
        EXPECT_NEAR(facts.last_start, ticks / 60.0, 0.001);
    }
}

// One case a format, named by its file's extension.
INSTANTIATE_TEST_SUITE_P(Formats, VideoFramesTest, testing::ValuesIn(FORMATS),
                         [](const testing::TestParamInfo<Format>& info) {
                             const std::string name = info.param.name;
                             return name.substr(name.find('.') + 1);
                         });

}  // namespace
