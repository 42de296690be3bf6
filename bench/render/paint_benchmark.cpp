// A paint of a running game against its floor, a plain copy of two full client-area frames,
// measured in rounds that interleave them; prints the ratios of the medians and how many
// allocations a paint made (it should make none).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/render/counting_allocator.h"
#include "game/game_state.h"
#include "render/render.h"
#include "tests/support/fake_platform.h"
#include "winapi/client_size.h"
#include "winapi/gdi/client_surface.h"

namespace {

constexpr double TARGET_RATIO = 0.5;
std::size_t paints = 0;
std::size_t paint_allocations = 0;

}  // namespace

namespace {

// Paints of a running game mid-course with its clock still, the course moving by
// scroll_step rows a paint (within 40 rows) or not at all.
void PaintFrames(benchmark::State& state, int scroll_step) {
    game = GameState{};
    fake_platform.client = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    LoadAssets(nullptr, nullptr);
    game.game_started = 1;
    game.time_limit = 4000;
    game.scroll_offset = 500;
    game.ball_y = 400;
    const std::size_t before = Allocations();
    int step = 0;
    for (auto _ : state) {
        game.scroll_offset = 500 + (step++ * scroll_step) % 40;
        PaintFrame(nullptr);
        benchmark::ClobberMemory();
    }
    paint_allocations += Allocations() - before;
    paints += state.iterations();
    ReleaseAssets();
    DestroyClientSurface(fake_platform.client);
}

// Every paint draws the same full frame: the figure the target is set for.
void BM_PaintFrame(benchmark::State& state) {
    PaintFrames(state, 0);
}
BENCHMARK(BM_PaintFrame);

// The course one row further at each paint, as in play: what a paint can keep of the frame
// before last is less.
void BM_PaintScrolling(benchmark::State& state) {
    PaintFrames(state, 1);
}
BENCHMARK(BM_PaintScrolling);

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

// Keeps each benchmark's median time per iteration, or its one run's without repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only for a terminal, so that scripts read plain lines.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration) singles[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        auto median = medians.find(name);
        if (median != medians.end()) return median->second;
        auto single = singles.find(name);
        return single != singles.end() ? single->second : 0;
    }

  private:
    std::map<std::string, double> medians, singles;
};

}  // namespace

int main(int argc, char** argv) {
    // Seven interleaved rounds unless the command line says otherwise: its flags come later
    // and win.
    std::vector<char*> arguments{argv[0]};
    char repetitions[] = "--benchmark_repetitions=7";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.end(), {repetitions, interleaving, aggregates});
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double paint = reporter.Time("BM_PaintFrame");
    const double scrolling = reporter.Time("BM_PaintScrolling");
    const double floor = reporter.Time("BM_CopyTwoFrames");
    if (paint > 0 && floor > 0)
        std::printf(
            "paint %.1f us, two-frame copy %.1f us: paint / copy %.2f (target: at most "
            "%.1f)\n",
            paint / 1000, floor / 1000, paint / floor, TARGET_RATIO);
    if (scrolling > 0 && floor > 0)
        std::printf("scrolling paint %.1f us: scrolling paint / copy %.2f\n", scrolling / 1000,
                    scrolling / floor);
    if (paints > 0)
        std::printf("allocations in %zu paints: %zu (target: none)\n", paints, paint_allocations);
    benchmark::Shutdown();
    return paints > 0 && paint_allocations > 0 ? 1 : 0;
}
