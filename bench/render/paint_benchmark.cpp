// A paint of a running game against a plain copy of two full client-area frames: the paint
// should cost at most four such copies. Prints the ratio after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "render/render.h"
#include "tests/support/fake_platform.h"
#include "winapi/client_size.h"
#include "winapi/gdi/client_surface.h"

namespace {

void BM_PaintFrame(benchmark::State& state) {
    game = GameState{};
    fake_platform.client = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    LoadAssets(nullptr, nullptr);
    // Mid-scroll with the clock still: every paint draws the same full frame.
    game.game_started = 1;
    game.time_limit = 4000;
    game.scroll_offset = 500;
    game.ball_y = 400;
    for (auto _ : state) {
        PaintFrame(nullptr);
        benchmark::ClobberMemory();
    }
    ReleaseAssets();
    DestroyClientSurface(fake_platform.client);
}
BENCHMARK(BM_PaintFrame);

void BM_CopyTwoFrames(benchmark::State& state) {
    const std::size_t frame = std::size_t{CLIENT_WIDTH} * CLIENT_HEIGHT;
    std::vector<std::uint32_t> from(2 * frame, 0x00FF0000), to(2 * frame);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), frame * sizeof(std::uint32_t));
        std::memcpy(to.data() + frame, from.data() + frame, frame * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyTwoFrames);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto paint = reporter.nanoseconds.find("BM_PaintFrame");
    auto copy = reporter.nanoseconds.find("BM_CopyTwoFrames");
    if (paint != reporter.nanoseconds.end() && copy != reporter.nanoseconds.end())
        std::printf("paint / two-frame copy: %.2f (target: at most 4)\n",
                    paint->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
