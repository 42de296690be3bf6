// Encoding throughput of each video format, in frames a second, on three seconds of real play
// (the end of the course, the stage clear, a crash with both explosions, a Reset), at the
// natural size and twice it. The frames come from the program's own shots.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "video/video_writer.h"

namespace {

// Both ends are shot, so a full run gives 3060 - 2880 + 1 = 181 pictures.
constexpr int FIRST_TICK = 2880;
constexpr int LAST_TICK = 3060;
// Open is told no format but the file name, so the extension is what tells the four apart. The
// index is the benchmark's first argument: a new name needs its index in ArgsProduct below.
const char* const NAMES[] = {"clip.gif", "clip.webm", "clip.mp4", "clip.mkv"};

struct Frames {
    std::string folder;
    std::vector<Picture> pictures;
};

// The replays that memcheck joins, their shots left out, a shot ahead of each tick's events.
std::string ShootingReplay() {
    std::string replay = "velkor2-replay 1\n";
    // Carried over from the first file to the second, so that no tick is shot twice.
    int shot = FIRST_TICK;
    for (const char* name : {"/stage-clear.replay", "/after-clear.replay"}) {
        std::istringstream file(FileText(std::string(REPLAYS) + name));
        std::string line;
        // Each file's own header is dropped: the joined replay has the one written above.
        std::getline(file, line);
        while (std::getline(file, line)) {
            int tick = 0;
            char event[16] = "";
            if (std::sscanf(line.c_str(), "%d %15s", &tick, event) != 2) continue;
            if (std::string(event) == "shot") continue;
            // Catches up to this event's tick: with the next shot at 2880 and an event at 2885,
            // six shots go in, 2880 to 2885, and then the event. An event past 3060 brings no shot
            // beyond 3060.
            for (; shot <= tick && shot <= LAST_TICK; ++shot)
                replay += std::to_string(shot) + " shot\n";
            replay += line + "\n";
        }
    }
    return replay;
}

const Frames& PlayedFrames() {
    // Made on the first call and kept, so the game is played once for all eight runs.
    static const Frames frames = [] {
        Frames made;
        char pattern[] = "/tmp/velkor2-video-bench-XXXXXX";
        // mkdtemp writes the folder's real name over the X's, hence the writable array.
        made.folder = mkdtemp(pattern);
        std::FILE* replay = std::fopen((made.folder + "/run.replay").c_str(), "w");
        std::fputs(ShootingReplay().c_str(), replay);
        std::fclose(replay);
        const std::string command = "'" + std::string(VELKOR2_PROGRAM) + "' --headless --replay " +
                                    made.folder + "/run.replay --shots " + made.folder;
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the shots failed\n");
        for (int k = 1; k <= LAST_TICK - FIRST_TICK + 1; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/shot-%04d.png", k);
            Picture picture;
            // A shot that is missing or unreadable is left out, and the numbers after it are still
            // tried.
            if (ReadPng(made.folder + name, &picture)) made.pictures.push_back(std::move(picture));
            std::filesystem::remove(made.folder + name);
        }
        return made;
    }();
    return frames;
}

void BM_Encode(benchmark::State& state) {
    const Frames& frames = PlayedFrames();
    if (frames.pictures.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    const std::string path = frames.folder + "/" + NAMES[state.range(0)];
    const int scale = static_cast<int>(state.range(1));
    std::int64_t encoded = 0;
    // Each pass writes the whole file, so opening and finishing are timed too.
    for (auto _ : state) {
        VideoWriter writer;
        std::string error;
        bool ok = writer.Open(path, frames.pictures[0].width, frames.pictures[0].height, scale, 60,
                              VideoColour::Full, &error);
        // After a failure ok stops further calls, so error keeps the first reason.
        for (const Picture& picture : frames.pictures)
            ok = ok && writer.AddFrame(picture.pixels.data(), &error);
        if (!ok || !writer.Finish(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        encoded += static_cast<std::int64_t>(frames.pictures.size());
    }
    state.SetLabel(NAMES[state.range(0)]);
    // Divided by wall time, because of UseRealTime: 10 passes of 181 pictures in 5 seconds give
    // 362.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(encoded), benchmark::Counter::kIsRate);
    // Reads the file that the last pass left, so it has to come before the remove.
    state.counters["bytes/frame"] = static_cast<double>(std::filesystem::file_size(path)) /
                                    static_cast<double>(frames.pictures.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_Encode)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->ArgNames({"format", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(PlayedFrames().folder);
    return 0;
}
