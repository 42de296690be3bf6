// solve LEVEL FILE: the shortest route through a level with the ball on the screen all the way,
// found by playing the real game tick by tick, written to FILE as a replay.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell.h"
#include "cli/output_file.h"
#include "tools/solve/route_replay.h"
#include "tools/solve/route_search.h"
#include "tools/solve/solver_host.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAILED = 1;
// Far beyond every level's clock: the search ends there if nothing else ends it.
constexpr int MAX_TICKS = 20000;

// Every steering key; the arrows first, so that a move they make alone is made by them.
const std::vector<int> STEERING_KEYS = {VK_LEFT,    VK_RIGHT,   VK_UP,      VK_DOWN,
                                        VK_NUMPAD4, VK_NUMPAD6, VK_NUMPAD8, VK_NUMPAD2,
                                        VK_NUMPAD7, VK_NUMPAD9, VK_NUMPAD1, VK_NUMPAD3};

char module_tag;

int Usage(const char* reason) {
    std::fprintf(stderr, "solve: %s (usage: solve LEVEL FILE, LEVEL 1 to 3)\n", reason);
    return EXIT_USAGE;
}

int Fail(const std::string& reason) {
    std::fprintf(stderr, "solve: %s\n", reason.c_str());
    return EXIT_FAILED;
}

double PeakMebibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string Header(int level, const SearchResult& result) {
    const int ticks = static_cast<int>(result.route.size());
    std::string text = "# Level " + std::to_string(level) +
                       " from the start banner to the goal mouth with the ball on the screen, "
                       "found by tools/solve:\n# " +
                       std::to_string(ticks) + " ticks of fast scroll, the goal in loop tick " +
                       std::to_string(START_TICK + ticks) + "; ";
    if (ticks == result.lower_bound) return text + "no route reaches it sooner.\n";
    return text + "no route reaches it in fewer than " + std::to_string(result.lower_bound) +
           " ticks.\n";
}

std::string RouteText(int level, const SearchResult& result) {
    std::string text = FormatReplay(RouteReplay(level, STEERING_KEYS, result.route));
    text.insert(text.find('\n') + 1, Header(level, result));
    return text;
}

void Report(int level, const SearchResult& result, double seconds) {
    if (result.found)
        std::printf("level %d: %zu ticks to the goal\n", level, result.route.size());
    else
        std::printf("level %d: no route found\n", level);
    std::printf(
        "lower bound: %d ticks (the goal is out of reach of any ball on the screen before)\n",
        result.lower_bound);
    std::printf(
        "search: %zu moves, %lld positions kept, %lld ticks and %lld paints run, "
        "%.2f s, peak memory %.1f MiB\n",
        result.moves, result.positions, result.ticks, result.paints, seconds, PeakMebibytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage("expected a level and a file");
    const std::string level_text = argv[1];
    if (level_text != "1" && level_text != "2" && level_text != "3")
        return Usage(("level " + level_text + " is not 1, 2 or 3").c_str());
    const int level = level_text[0] - '0';
    // Before the search, so that a file that cannot be written fails at once.
    OutputFile file;
    std::string error;
    if (!file.Open(argv[2], "route", &error)) return Fail(error);

    const auto began = std::chrono::steady_clock::now();
    const Replay start = RouteStart(level);
    SearchResult result;
    SolverHost host(start, [&](HWND window, SolverHost& searching_host) {
        GameStepper stepper(window, searching_host, STEERING_KEYS);
        // A copy: every tick of the search starts by overwriting the game's state.
        const GameState run_start = game;
        result = SearchRoute(stepper, run_start, MAX_TICKS);
        result.ticks = stepper.ticks();
        result.paints = stepper.paints();
    });
    SetHost(&host);
    char no_arguments[] = "";
    WinMain(reinterpret_cast<HINSTANCE>(&module_tag), nullptr, no_arguments, SW_SHOWDEFAULT);
    SetHost(nullptr);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - began;
    Report(level, result, seconds.count());

    if (result.misplaced != 0)
        return Fail(std::to_string(result.misplaced) +
                    " ticks moved the ball unlike their keys at the start");
    if (!result.found)
        return Fail("level " + level_text + ": no route within " + std::to_string(MAX_TICKS) +
                    " ticks");
    // A failed write is told by Finish.
    file.Write(RouteText(level, result));
    if (!file.Finish(&error)) return Fail(error);
    return 0;
}
