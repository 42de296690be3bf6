// Every frame of a run through a start, the course, a stage clear, a crash with both
// explosions and a Reset, in each format, against the shot of its tick: GIF and FFV1 pixel for
// pixel, VP9 and H.264 within 40 dB, with the right number of frames at the right rate.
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
// The shots are the slow part: four runs share them, each shooting every fourth tick.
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
const Format FORMATS[RUNS] = {
    {"clip.gif", true}, {"clip.mkv", true}, {"clip.webm", false}, {"clip.mp4", false}};

std::string ShotOfTick(const std::string& folder, int tick) {
    char name[64];
    std::snprintf(name, sizeof name, "/shots-%d/shot-%04d.png", tick % RUNS, tick / RUNS + 1);
    return folder + name;
}

// Frames read, and the first fault found.
struct Check {
    int frames = 0;
    VideoFacts facts;
    std::string fault;
};

Check CheckFrames(const std::string& folder, const Format& format) {
    Check check;
    std::string error;
    bool read = ReadVideo(
        folder + "/" + format.name, &check.facts,
        [&](int k, const Picture& frame) {
            Picture shot;
            ++check.frames;
            if (!ReadPng(ShotOfTick(folder, k), &shot, &error)) {
                check.fault = "frame " + std::to_string(k) + " has no shot: " + error;
            } else if (format.exact ? !(frame == shot) : Psnr(frame, shot) < 40.0) {
                check.fault = "frame " + std::to_string(k) + " differs from its shot, " +
                              std::to_string(Psnr(frame, shot)) + " dB";
            }
            return check.fault.empty();
        },
        &error);
    if (!read && check.fault.empty()) check.fault = error;
    return check;
}

TEST(VideoFramesTest, EveryFrameIsTheShotOfItsTickInEveryFormat) {
    ScratchFolder scratch("video-frames");
    const std::vector<Line> events = CrossingEvents();
    const long long ticks = events.back().tick;
    ASSERT_EQ(ticks, 3060);

    std::string runs = "-c '";
    for (int run = 0; run < RUNS; ++run) {
        const std::string replay = scratch.path + "/run-" + std::to_string(run) + ".replay";
        std::FILE* file = std::fopen(replay.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(ShootingReplay(events, run).c_str(), file);
        std::fclose(file);
        const std::string n = std::to_string(run);
        runs += "mkdir shots-" + n + "; (\"" + PROGRAM + "\" --headless --replay run-" + n +
                ".replay --shots shots-" + n + " --trace trace-" + n + " --video " +
                FORMATS[run].name + "; echo $? >status-" + n + ") & ";
    }
    runs += "wait'";
    ProgramRun all = RunIn(scratch.path, "sh", runs);
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(all.err, "");
    const std::string trace = FileText(scratch.path + "/trace-0");
    for (int run = 0; run < RUNS; ++run) {
        EXPECT_EQ(FileText(scratch.path + "/status-" + std::to_string(run)), "0\n")
            << FORMATS[run].name;
        EXPECT_TRUE(FileText(scratch.path + "/trace-" + std::to_string(run)) == trace)
            << FORMATS[run].name << ": the trace changed";
    }
    EXPECT_NE(trace.find("\"explosion_stage\":2"), std::string::npos);
    EXPECT_NE(trace.find("\"goal_reached\":1"), std::string::npos);

    std::vector<std::future<Check>> checks;
    for (const Format& format : FORMATS)
        checks.push_back(std::async(std::launch::async, CheckFrames, scratch.path, format));
    for (int run = 0; run < RUNS; ++run) {
        Check check = checks[run].get();
        SCOPED_TRACE(FORMATS[run].name);
        EXPECT_EQ(check.fault, "");
        EXPECT_EQ(check.frames, ticks + 1);
        if (check.facts.codec == "gif") {
            // Never shorter than two hundredths of a second: 50 frames a second.
            EXPECT_NEAR(check.facts.last_start, ticks / 50.0, 0.001);
        } else {
            EXPECT_EQ(check.facts.rate_num, 60);
            EXPECT_EQ(check.facts.rate_den, 1);
            EXPECT_NEAR(check.facts.last_start, ticks / 60.0, 0.001);
        }
    }
}

}  // namespace
