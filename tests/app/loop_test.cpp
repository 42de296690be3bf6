// The real WinMain and WndProc driven by small replays, watched from the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "game/game_state.h"
#include "hosts/headless/headless_host.h"
#include "tests/support/forwarding_host.h"
#include "winapi/window_layer.h"

namespace {

// One message as the host was told of it, with a copy of the whole game state at that moment, so
// that a test can look back into the middle of a run.
struct Handled {
    UINT message;
    WPARAM wparam;
    bool loop_tick;
    std::int64_t t;
    std::int64_t p;
    GameState after;
};

// The headless host, untraced, with every handled message and every wait kept.
class WatchingHost final : public ForwardingHost {
  public:
    using ForwardingHost::ForwardingHost;

    std::vector<Handled> handled;
    std::vector<std::int64_t> waits;  // T at each wait

    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override {
        waits.push_back(loop_ticks);
        return ForwardingHost::WaitForInput(loop_ticks, event);
    }
    void MessageHandled(const HandledMessage& message) override {
        handled.push_back({message.message, message.wparam, message.loop_tick, message.loop_ticks,
                           message.paints, game});
    }
};

// Runs share the process, and with it the global game and the window layer, so both are put back
// to their start before a test and the layer again after it.
class LoopTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetWindowLayer();
        game = GameState{};
    }
    void TearDown() override {
        // The host is a member and dies with the fixture after TearDown; the window layer must not
        // keep a pointer to it.
        SetHost(nullptr);
        ResetWindowLayer();
    }

    // Runs WinMain over the replay's events and returns its exit status.
    int Run(const std::string& events) {
        std::string error;
        // Adds the header line itself, so that the tests write only events.
        EXPECT_TRUE(ParseReplay("velkor2-replay 1\n" + events, "test", &replay_, &error)) << error;
        headless_ = std::make_unique<HeadlessHost>(replay_, nullptr, "");
        host_ = std::make_unique<WatchingHost>(headless_.get());
        SetHost(host_.get());
        char no_arguments[] = "";
        return WinMain(nullptr, nullptr, no_arguments, SW_SHOWDEFAULT);
    }

    const std::vector<Handled>& handled() const { return host_->handled; }

    // The handled messages the trace would show, as "message@T".
    std::vector<std::string> Traced() const {
        // Messages outside this list, such as WM_CLOSE, WM_DESTROY and WM_KEYUP, are left out. A
        // WM_TIMER is a "tick" when the loop made it and a "timer" when it came from elsewhere.
        std::vector<std::string> shown;
        for (const Handled& h : handled()) {
            const char* name = h.message == WM_ACTIVATEAPP ? "activate"
                               : h.message == WM_KEYDOWN   ? "key"
                               : h.message == WM_COMMAND   ? "command"
                               : h.message == WM_PAINT     ? "paint"
                               : h.message == WM_TIMER     ? (h.loop_tick ? "tick" : "timer")
                                                           : nullptr;
            if (name != nullptr) shown.push_back(std::string(name) + "@" + std::to_string(h.t));
        }
        return shown;
    }

    Replay replay_;
    std::unique_ptr<HeadlessHost> headless_;
    // Wraps headless_ by pointer, so it is declared after it and destroyed before it.
    std::unique_ptr<WatchingHost> host_;
};

using Shown = std::vector<std::string>;

// The Return key at T 0 starts the run. The close at 3 is delivered only after tick 3 and its
// paint.
TEST_F(LoopTest, EveryTickOfARunIsFollowedByItsPaint) {
    EXPECT_EQ(Run("0 keydown 0x0D\n0 keyup 0x0D\n3 close\n"), 0);
    EXPECT_EQ(Traced(), (Shown{"activate@0", "paint@0", "key@0", "tick@1", "paint@1", "tick@2",
                               "paint@2", "tick@3", "paint@3"}));
}

TEST_F(LoopTest, TicksWhileWaitingAskForNoPaint) {
    EXPECT_EQ(Run("3 close\n"), 0);
    EXPECT_EQ(Traced(), (Shown{"activate@0", "paint@0", "tick@1", "tick@2", "tick@3"}));
    // The paint count is still the 1 of the opening paint after three ticks.
    EXPECT_EQ(handled().back().p, 1);
}

TEST_F(LoopTest, QuitEndsTheLoopWithZeroAfterDestroyRanInsideIt) {
    EXPECT_EQ(Run("2 command 40001\n2 keydown 0x0D\n9 command 40002\n"), 0);
    ASSERT_GE(handled().size(), 2u);
    const Handled& last = handled().back();
    EXPECT_EQ(last.message, WM_COMMAND);  // nothing after the Quit, though the game is active
    EXPECT_EQ(last.after.app_active, 1);
    // Destroying the window is handled inside the command, so it is finished, and reported, before
    // the command that caused it.
    EXPECT_EQ(handled()[handled().size() - 2].message, WM_DESTROY);
    EXPECT_EQ(last.t, 2);
    EXPECT_EQ(MainWindow(), nullptr);
}

TEST_F(LoopTest, CloseRequestTakesTheSameRoad) {
    EXPECT_EQ(Run("2 close\n5 keydown 0x0D\n"), 0);
    ASSERT_GE(handled().size(), 2u);
    EXPECT_EQ(handled().back().message, WM_CLOSE);
    EXPECT_EQ(handled()[handled().size() - 2].message, WM_DESTROY);
    EXPECT_EQ(handled().back().t, 2);
}

TEST_F(LoopTest, ActivationOtherThanOneIsStoredAndStopsTheTicksUntilOneComes) {
    // Each wait delivers the one next event, whatever its TICK.
    EXPECT_EQ(Run("2 activate 2\n3 keydown 0x0D\n40 activate 1\n42 close\n"), 0);
    // The loop stops at T 2 with app_active 2 and waits twice: the first wait brings the key dated
    // 3, the second the activation dated 40, both while T is still 2. Ticks then go on from 3, and
    // the close dated 42 arrives at T 42.
    EXPECT_EQ(host_->waits, (std::vector<std::int64_t>{2, 2}));
    std::vector<std::string> shown = Traced();
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(Shown(shown.begin(), shown.begin() + 8),
              (Shown{"activate@0", "paint@0", "tick@1", "tick@2", "activate@2", "key@2",
                     "activate@2", "tick@3"}));
    for (const Handled& h : handled()) {
        if (h.message == WM_ACTIVATEAPP && h.wparam == 2) {
            EXPECT_EQ(h.after.app_active, 2);
        }
    }
    EXPECT_EQ(handled().back().t, 42);
}

TEST_F(LoopTest, TimerFromElsewhereRunsOneTickWithoutCountingInT) {
    EXPECT_EQ(Run("0 keydown 0x0D\n2 timer\n4 close\n"), 0);
    EXPECT_EQ(Traced(),
              (Shown{"activate@0", "paint@0", "key@0", "tick@1", "paint@1", "tick@2", "paint@2",
                     "timer@2", "paint@2", "tick@3", "paint@3", "tick@4", "paint@4"}));
    // Four ticks of the loop and the one timer from elsewhere each scroll once, though T ends at
    // 4.
    EXPECT_EQ(game.scroll_counter, 5);
}

TEST_F(LoopTest, EveryCommandRepaintsAndLevelsActOnlyWhileWaiting) {
    EXPECT_EQ(Run("0 command 40004\n0 command 12345\n1 keydown 0x0D\n2 command 40005\n3 close\n"),
              0);
    // The two commands at T 0 share one paint. The level chosen then gives the divisor 2 and the
    // limit 3700; the level command at T 2 falls in the run and changes neither, but still brings
    // a second paint at 2.
    EXPECT_EQ(Traced(),
              (Shown{"activate@0", "paint@0", "command@0", "command@0", "paint@0", "tick@1",
                     "key@1", "tick@2", "paint@2", "command@2", "paint@2", "tick@3", "paint@3"}));
    EXPECT_EQ(game.speed_divisor, 2);
    EXPECT_EQ(game.time_limit, 3700);
}

TEST_F(LoopTest, FailedRegistrationEndsWithZeroAndNoWindow) {
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "Window_Sample";
    // Takes the window class name first, so that the registration inside WinMain fails. No window
    // is made, and the close in the replay reaches nobody.
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_EQ(Run("0 close\n"), 0);
    EXPECT_TRUE(handled().empty());
}

}  // namespace
