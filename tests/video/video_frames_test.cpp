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

TEST(VideoFramesTest, EveryFrameIsTheShotOfItsTickInEveryFormat) {
    ScratchFolder scratch("video-frames");
    const std::vector<Line> events = CrossingEvents();
    const long long ticks = events.back().tick;
    ASSERT_EQ(ticks, 3060);

    // The shots in four runs, each video in a run of its own, all at once; every one traces.
    std::vector<std::string> runs;
    auto write = [&](const std::string& name, const std::string& text) {
        std::FILE* file = std::fopen((scratch.path + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    };
    for (int run = 0; run < RUNS; ++run) {
        const std::string n = std::to_string(run);
        write("run-" + n + ".replay", ShootingReplay(events, run));
        runs.push_back("mkdir shots-" + n + "; \"" + PROGRAM + "\" --headless --replay run-" + n +
                       ".replay --shots shots-" + n);
    }
    std::string plain = "velkor2-replay 1\n";
    for (const Line& line : events)
        plain += line.text + "\n";
    write("run.replay", plain);
    for (const Format& format : FORMATS)
        runs.push_back("\"" + PROGRAM + "\" --headless --replay run.replay --video-exact " +
                       "--video-hold 0 --video " + format.name);
    std::string command = "-c '";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string n = std::to_string(i);
        command += "(" + runs[i] + " --trace trace-" + n + "; echo $? >status-" + n + ") & ";
    }
    ProgramRun all = RunIn(scratch.path, "sh", command + "wait'");
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(all.err, "");
    const std::string trace = FileText(scratch.path + "/trace-0");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(FileText(scratch.path + "/status-" + n), "0\n") << runs[i];
        EXPECT_TRUE(FileText(scratch.path + "/trace-" + n) == trace) << runs[i] << ": the trace";
    }
    EXPECT_NE(trace.find("\"explosion_stage\":2"), std::string::npos);
    EXPECT_NE(trace.find("\"goal_reached\":1"), std::string::npos);

    VideoReader readers[RUNS];
    std::string error;
    for (int run = 0; run < RUNS; ++run)
        ASSERT_TRUE(readers[run].Open(scratch.path + "/" + FORMATS[run].name, &error)) << error;
    // Each shot is read once, the next while the four videos are checked against this one.
    Picture shot;
    ASSERT_TRUE(ReadPng(ShotOfTick(scratch.path, 0), &shot));
    for (int tick = 0; tick <= ticks; ++tick) {
        Picture next_shot;
        auto next = std::async(std::launch::async, [&] {
            return tick == ticks || ReadPng(ShotOfTick(scratch.path, tick + 1), &next_shot);
        });
        std::future<std::string> faults[RUNS];
        for (int run = 0; run < RUNS; ++run)
            faults[run] = std::async(std::launch::async, CheckFrame, &readers[run],
                                     std::cref(FORMATS[run]), tick, std::cref(shot));
        bool clean = true;
        for (int run = 0; run < RUNS; ++run) {
            std::string fault = faults[run].get();
            EXPECT_EQ(fault, "") << FORMATS[run].name;
            clean = clean && fault.empty();
        }
        ASSERT_TRUE(next.get()) << "no shot of tick " << tick + 1;
        ASSERT_TRUE(clean);
        shot = std::move(next_shot);
    }
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE(FORMATS[run].name);
        Picture extra;
        EXPECT_FALSE(readers[run].Next(&extra, &error)) << "more frames than ticks";
        EXPECT_EQ(error, "");
        const VideoFacts& facts = readers[run].facts();
        if (facts.codec == "gif") {
            // Never shorter than two hundredths of a second: 50 frames a second.
            EXPECT_NEAR(facts.last_start, ticks / 50.0, 0.001);
        } else {
            EXPECT_EQ(facts.rate_num, 60);
            EXPECT_EQ(facts.rate_den, 1);
            EXPECT_NEAR(facts.last_start, ticks / 60.0, 0.001);
        }
    }
}

}  // namespace
