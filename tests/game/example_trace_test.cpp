// Plays the example replays through the game rules, delivering events, ticks and paints in the
// order the platform does, and compares the state after each with the expected trace.
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "tests/game/game_test_support.h"

namespace {

struct ReplayEvent {
    uint64_t tick;
    std::string name;
    uint64_t argument;
};

// The first line is dropped without a check. A file that cannot be opened yields no events rather
// than an error, while a tick that is not a number makes stoull throw.
std::vector<ReplayEvent> ReadReplay(const std::string& path) {
    std::ifstream file(path);
    std::vector<ReplayEvent> events;
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string tick;
        // Extraction fails on a blank line, so tick[0] is read only when there is a word.
        if (!(fields >> tick) || tick[0] == '#') continue;
        ReplayEvent event{std::stoull(tick), "", 0};
        fields >> event.name;
        std::string argument;
        // Base 0 takes the notation from the prefix: 0x25 gives 37, but a leading zero means
        // octal, so 010 gives 8. A missing argument stays 0.
        if (fields >> argument) event.argument = std::stoull(argument, nullptr, 0);
        events.push_back(event);
    }
    return events;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// Lines are compared as whole strings, so the key order, the absence of spaces and the number
// format must match the expected trace byte for byte.
std::string TraceLine(const char* ev, uint64_t w, uint64_t t, int p) {
    std::ostringstream out;
    auto field = [&out](const char* name, int32_t value) {
        out << ",\"" << name << "\":" << value;
    };
    out << "{\"ev\":\"" << ev << "\",\"w\":" << w << ",\"t\":" << t << ",\"p\":" << p;
    field("game_started", game.game_started);
    field("ball_alive", game.ball_alive);
    field("ball_x", game.ball_x);
    field("ball_y", game.ball_y);
    field("speed_divisor", game.speed_divisor);
    field("fast_scroll", game.fast_scroll);
    field("drift_mode", game.drift_mode);
    field("app_active", game.app_active);
    field("crashed", game.crashed);
    field("crash_ticks", game.crash_ticks);
    field("explosion_stage", game.explosion_stage);
    field("goal_reached", game.goal_reached);
    field("scroll_offset", game.scroll_offset);
    field("scroll_counter", game.scroll_counter);
    field("time_limit", game.time_limit);
    field("time_elapsed", game.time_elapsed);
    out << ",\"time_digits\":[" << game.time_digits[0] << ',' << game.time_digits[1] << ','
        << game.time_digits[2] << ',' << game.time_digits[3] << "],\"obstacles\":[";
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        const Obstacle& o = game.obstacles[i];
        out << (i ? "," : "") << '[' << o.x << ',' << o.y << ',' << o.x_dir << ',' << o.y_dir
            << ']';
    }
    out << "]}";
    return out.str();
}

// A stand-in for the shell: just enough of the loop, the menu and activation to run a replay.
class ReplayRun {
  public:
    explicit ReplayRun(const std::string& name)
        : events_(ReadReplay(std::string(GAME_EXAMPLES_DIR) + "/" + name + ".replay")) {}

    // One step is taken per pass, in fixed priority: a queued event, then a pending paint, then
    // events that have come due, then a tick. A tick is thus painted before the events due at it
    // are handled, and several events due together are all handled before the next paint.
    std::vector<std::string> Run() {
        game.app_active = 1;
        Emit("activate", 1);
        PaintNow();
        while (!closed_) {
            if (!queue_.empty()) {
                const ReplayEvent event = queue_.front();
                queue_.pop_front();
                Handle(event);
            } else if (Invalid()) {
                PaintNow();
            } else if (next_ < events_.size() && events_[next_].tick <= ticks_) {
                while (next_ < events_.size() && events_[next_].tick <= ticks_) {
                    queue_.push_back(events_[next_++]);
                }
            } else if (next_ == events_.size()) {
                // Reached only with an empty queue and nothing left to paint, so the trace ends
                // with the effects of the last event and not with further ticks.
                break;
            } else if (game.app_active == 1) {
                // Raised before Tick, so the trace line carries the number of the tick just run
                // and events due at that number follow it.
                ++ticks_;
                Tick();
                Emit("tick", 0);
            } else {
                // Ticks stand still while the app is inactive, so waiting for a later event would
                // never end. The next one is taken at once: an activate due at tick 40 is handled
                // at 30 if the clock stopped there.
                queue_.push_back(events_[next_++]);
            }
        }
        return trace_;
    }

  private:
    bool Invalid() const { return platform_double.invalidations.size() > painted_through_; }

    void PaintNow() {
        // Recorded before Paint, so an invalidation made during painting asks for another paint.
        // Several made earlier are merged into one.
        painted_through_ = platform_double.invalidations.size();
        Paint();
        ++paints_;
        Emit("paint", 0);
    }

    void Emit(const char* ev, uint64_t w) { trace_.push_back(TraceLine(ev, w, ticks_, paints_)); }

    // A keyup, expose or close adds no trace line of its own, and an unknown name is ignored.
    void Handle(const ReplayEvent& event) {
        if (event.name == "keydown") {
            // Set before the handler runs, so code that polls the keyboard, there or in a later
            // tick, sees the key as held until its keyup.
            platform_double.keyboard[event.argument] = KEY_HELD;
            HandleKeyDown(event.argument);
            Emit("key", event.argument);
        } else if (event.name == "keyup") {
            platform_double.keyboard[event.argument] = 0;
        } else if (event.name == "command") {
            Command(event.argument);
            Emit("command", event.argument);
        } else if (event.name == "activate") {
            game.app_active = static_cast<int32_t>(event.argument);
            Emit("activate", event.argument);
        } else if (event.name == "expose") {
            InvalidateRect(TestWindow(), nullptr, TRUE);
        } else if (event.name == "timer") {
            // Runs the rules once more without raising ticks_, so the line repeats the current t
            // and no later event comes due sooner.
            Tick();
            Emit("timer", 0);
        } else if (event.name == "close") {
            closed_ = true;
        }
    }

    void Command(uint64_t w) {
        // The command id is the low 16 bits, as in a WM_COMMAND wParam: 0x10003 gives 3. The trace
        // line still records the full value.
        const auto id = static_cast<unsigned>(w & 0xFFFF);
        if (id == CMD_RESET) ResetRun();
        // the levels are consecutive commands
        if (id >= CMD_LEVEL1 && id <= CMD_LEVEL3 && game.game_started == 0)
            game.speed_divisor = LEVEL_DIVISORS[id - CMD_LEVEL1];
        if (id == CMD_QUIT) closed_ = true;
        // Done for every command, even one that changes nothing. After a quit the loop ends before
        // this paint can happen.
        InvalidateRect(TestWindow(), nullptr, FALSE);
    }

    std::vector<ReplayEvent> events_;
    size_t next_ = 0;
    std::deque<ReplayEvent> queue_;
    uint64_t ticks_ = 0;
    int paints_ = 0;
    size_t painted_through_ = 0;
    bool closed_ = false;
    std::vector<std::string> trace_;
};

class ExampleTraceTest : public GameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleTraceTest, StateMatchesEveryLine) {
    const std::vector<std::string> expected =
        ReadLines(std::string(GAME_EXAMPLES_DIR) + "/" + GetParam() + ".trace.jsonl");
    // A missing trace file reads as no lines. Without this check the loop would compare nothing.
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> actual = ReplayRun(GetParam()).Run();
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        // Stops at the first difference, since later lines build on the same state and would
        // mostly repeat it. The size check below catches a run that matches but ends early or goes
        // on too long.
        ASSERT_EQ(actual[i], expected[i]) << "trace line " << i + 1;
    }
    EXPECT_EQ(actual.size(), expected.size());
}

// Each name needs both a .replay and a .trace.jsonl file in the examples folder. CaseName is
// applied because test names may not contain hyphens.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTraceTest,
                         ::testing::Values("crash-left-wall", "start-and-climb"),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
