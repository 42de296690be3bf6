// Ten million ticks and more of headless play in one process: stage clears, crashes left
// standing for hundreds of thousands of ticks, Resets, level changes, exposes, shots and
// activation changes. Resident memory at the end must lie within 1 MiB of what it was after
// the first thousand ticks, and no GDI object may outlive the window.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/shell.h"
#include "game/game_state.h"
#include "hosts/headless/headless_host.h"
#include "replay/replay_file.h"
#include "tests/support/forwarding_host.h"
#include "winapi/gdi/gdi_counts.h"
#include "winapi/window_layer.h"

namespace {

constexpr int CYCLES = 10;
constexpr std::uint32_t CRASH_STANDS = 500000;  // ticks a crash is left standing
constexpr std::uint32_t WALL_CRASH_STANDS = 400000;
constexpr std::uint32_t BANNER_WAIT = 100000;  // ticks at the start banner
constexpr long long MIB = 1024 * 1024;

long long ResidentBytes() {
    long long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The route to the goal from a Reset at level 1, then what follows a clear, two crashes left
// standing and a wait at the banner; repeated, each cycle starting from a Reset.
Replay SoakReplay(const Replay& route) {
    Replay soak;
    std::uint32_t base = 0;
    auto at = [&](std::uint32_t tick, InputKind kind, std::uint32_t argument = 0) {
        soak.events.push_back({base + tick, {kind, argument}});
    };
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        for (const ReplayEvent& event : route.events)
            soak.events.push_back({base + event.tick, event.event});
        std::uint32_t t = route.events.back().tick + 10;
        at(t, InputKind::Expose);
        at(t, InputKind::Shot);
        // Level 3 after a clear at level 1: the next run starts far below its course and
        // crashes on its first tick.
        at(t + 10, InputKind::Command, CMD_LEVEL3);
        at(t + 20, InputKind::KeyDown, VK_RETURN);
        at(t + 20, InputKind::KeyUp, VK_RETURN);
        at(t + 40, InputKind::Expose);
        at(t + 1000, InputKind::Activate, 0);
        at(t + 1000, InputKind::Activate, 1);
        t += CRASH_STANDS;
        at(t, InputKind::Command, CMD_RESET);
        at(t + 10, InputKind::Command, CMD_LEVEL1);
        // Into the left wall, and left standing.
        at(t + 20, InputKind::KeyDown, VK_RETURN);
        at(t + 20, InputKind::KeyUp, VK_RETURN);
        at(t + 20, InputKind::KeyDown, VK_LEFT);
        at(t + 40, InputKind::KeyUp, VK_LEFT);
        at(t + 5000, InputKind::Shot);
        t += WALL_CRASH_STANDS;
        at(t, InputKind::Command, CMD_RESET);
        base += t + BANNER_WAIT;
    }
    soak.events.push_back({base, {InputKind::Close, 0}});
    return soak;
}

// The real headless host, with the memory taken after the first thousand ticks and at
// the last tick, and the phases counted.
class SoakHost final : public ForwardingHost {
  public:
    SoakHost(HeadlessHost* headless, std::int64_t last_tick)
        : ForwardingHost(headless), last_tick_(last_tick) {}

    long long rss_early = 0, rss_end = 0;
    long long ticks = 0, paints = 0, clears = 0, crashes = 0;
    int dcs_after_window = -1, bitmaps_after_window = -1;

    void WindowDestroyed() override {
        ForwardingHost::WindowDestroyed();
        dcs_after_window = LiveMemoryDCs();
        bitmaps_after_window = LiveBitmaps();
    }
    void BeginPoll(std::int64_t loop_ticks) override {
        if (rss_early == 0 && loop_ticks >= 1000) rss_early = ResidentBytes();
        if (rss_end == 0 && loop_ticks >= last_tick_) rss_end = ResidentBytes();
        ForwardingHost::BeginPoll(loop_ticks);
    }
    void MessageHandled(const HandledMessage& handled) override {
        ForwardingHost::MessageHandled(handled);
        ticks = handled.loop_ticks;
        paints = handled.paints;
        if (handled.message != WM_TIMER) return;
        if (game.goal_reached == 1) ++clears;
        if (game.crashed == 1 && !was_crashed_) ++crashes;
        was_crashed_ = game.crashed == 1;
    }

  private:
    std::int64_t last_tick_;
    bool was_crashed_ = false;
};

std::string TemporaryFolder() {
    char pattern[] = "/tmp/velkor2-soak-XXXXXX";
    return mkdtemp(pattern) != nullptr ? pattern : "";
}

int RemoveFolder(const std::string& folder) {
    int files = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            unlink((folder + "/" + entry->d_name).c_str());
            ++files;
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
    return files;
}

char module_tag;

void BM_Soak(benchmark::State& state) {
    std::ifstream file(STAGE_CLEAR_REPLAY, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    Replay route;
    std::string error;
    if (!ParseReplay(bytes.str(), STAGE_CLEAR_REPLAY, &route, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Replay soak = SoakReplay(route);
    const std::string shots = TemporaryFolder();

    for (auto _ : state) {
        ResetWindowLayer();
        game = GameState{};
        HeadlessHost headless(soak, nullptr, shots);
        SoakHost host(&headless, soak.events.back().tick);
        SetHost(&host);
        char no_arguments[] = "";
        int status = WinMain(reinterpret_cast<HINSTANCE>(&module_tag), nullptr, no_arguments,
                             SW_SHOWDEFAULT);
        SetHost(nullptr);
        bool finished = host.Finish(&error);

        state.counters["ticks"] = static_cast<double>(host.ticks);
        state.counters["paints"] = static_cast<double>(host.paints);
        state.counters["clears"] = static_cast<double>(host.clears);
        state.counters["crashes"] = static_cast<double>(host.crashes);
        state.counters["rss_1000_KiB"] = static_cast<double>(host.rss_early / 1024);
        state.counters["rss_end_KiB"] = static_cast<double>(host.rss_end / 1024);
        const long long growth = host.rss_end - host.rss_early;
        state.counters["rss_growth_KiB"] = static_cast<double>(growth / 1024);
        std::printf(
            "soak: %lld ticks, %lld paints, %lld stage clears, %lld crashes; resident "
            "%lld KiB after 1000 ticks, %lld KiB at the end; after the window %d DCs, "
            "%d bitmaps, %d GDI misuses\n",
            host.ticks, host.paints, host.clears, host.crashes, host.rss_early / 1024,
            host.rss_end / 1024, host.dcs_after_window, host.bitmaps_after_window, GdiMisuses());

        if (status != 0 || !finished)
            state.SkipWithError("the run did not end cleanly");
        else if (host.ticks < 10000000)
            state.SkipWithError("fewer than ten million ticks");
        else if (host.clears != CYCLES)
            state.SkipWithError("a stage clear was missed");
        else if (growth > MIB)
            state.SkipWithError("resident memory grew by more than 1 MiB");
        else if (host.dcs_after_window != 0 || host.bitmaps_after_window != 0)
            state.SkipWithError("GDI objects outlived the window");
        else if (GdiMisuses() != 0)
            state.SkipWithError("GDI objects were misused");
    }
    int shot_files = RemoveFolder(shots);
    if (shot_files != 2 * CYCLES) state.SkipWithError("shots missing");
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
