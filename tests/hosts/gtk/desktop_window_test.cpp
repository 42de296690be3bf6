// The window on a private X server, driven from the keyboard with xdotool.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "game/course.h"
#include "tests/hosts/gtk/trace_stream.h"
#include "tests/hosts/gtk/x_session.h"
#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"
#include "winapi/client_size.h"

namespace {

constexpr std::uint32_t BANNER_YELLOW = 0xFFFF00;  // only the start banner has it
constexpr const char* FOCUS_LOST = "{\"ev\":\"activate\",\"w\":0,";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Picture Scaled(const Picture& picture, int scale) {
    Picture scaled{picture.width * scale, picture.height * scale, {}};
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            scaled.pixels.push_back(
                picture.pixels[static_cast<std::size_t>(y / scale) * picture.width + x / scale]);
        }
    }
    return scaled;
}

// What the window shows of `frame` in a space of this size: the largest whole scale that fits,
// centred on black.
Picture Fitted(const Picture& frame, int width, int height) {
    const int scale = std::max(1, std::min(width / frame.width, height / frame.height));
    const int left = (width - frame.width * scale) / 2;
    const int top = (height - frame.height * scale) / 2;
    Picture fitted{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0)};
    for (int y = 0; y < frame.height * scale; ++y) {
        for (int x = 0; x < frame.width * scale; ++x) {
            fitted.pixels[std::size_t(top + y) * width + left + x] = frame.At(x / scale, y / scale);
        }
    }
    return fitted;
}

bool ShowsBanner(const Picture& picture) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x) {
            if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] == BANNER_YELLOW)
                return true;
        }
    }
    return false;
}

class DesktopWindowTest : public testing::Test {
  public:
    // What a shell command prints, run on our server.
    std::string RunOutput(const std::string& command) const {
        return CommandOutput("DISPLAY=" + x_.DisplayName() + " " + command);
    }

  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested";
        }
        // In a sanitized build the game would fail at exit for fontconfig's cache alone; the
        // list of what was suppressed would add lines to its standard error.
        setenv("LSAN_OPTIONS", "suppressions=" VELKOR2_LEAK_SUPPRESSIONS ":print_suppressions=0",
               0);
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        ASSERT_FALSE(folder_.empty());
        // The window's settings, records and pictures stay in the scratch folder; it starts at 1x.
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        for (const char* folder : {"config", "config/velkor2", "pictures"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0) << folder;
        WriteText(Settings(), "[window]\nscale=1\n");
        WriteText(Path("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + Path("pictures") + "\"\n");
    }

    void TearDown() override { x_.Stop(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string Settings() const { return Path("config/velkor2/settings.ini"); }

    // The client area that a headless run writes at the replay's one shot.
    Picture HeadlessShot(const std::string& events) {
        return ::HeadlessShot(VELKOR2_PROGRAM, folder_, events);
    }

    // The window's client area, the bottom left of a window of the size it was made with.
    Picture GrabClientArea(unsigned long window, int scale) const {
        const Picture whole = x_.Grab(window);
        return whole.Crop(0, whole.height - CLIENT_HEIGHT * scale, CLIENT_WIDTH * scale,
                          CLIENT_HEIGHT * scale);
    }

    // The window's client area once `shown` holds for it, or as it stands at the deadline.
    template <typename Condition>
    Picture GrabWhen(unsigned long window, int scale, Condition shown) {
        Picture picture;
        WaitUntil([&] {
            picture = GrabClientArea(window, scale);
            return shown(picture);
        });
        return picture;
    }

    // Whether the start banner goes within a few seconds.
    bool RunStarted(unsigned long window) {
        return !ShowsBanner(
            GrabWhen(window, 1, [](const Picture& picture) { return !ShowsBanner(picture); }));
    }

    Picture GrabWhenEqual(unsigned long window, const Picture& expected, int scale = 1) {
        return GrabWhen(window, scale, [&](const Picture& picture) { return picture == expected; });
    }

    // Below the menu bar (the whole window in fullscreen), `frame` fitted to the space, once
    // the window shows it or as it stands at the deadline.
    void ExpectFitted(unsigned long window, const Picture& frame, int menu_height,
                      const char* after) {
        ASSERT_FALSE(frame.pixels.empty()) << "no frame to fit, after " << after;
        Picture below;
        Picture expected;
        const bool fitted = WaitUntil([&] {
            const Picture whole = x_.Grab(window);
            below = whole.Crop(0, menu_height, whole.width, whole.height - menu_height);
            // A failed grab (the window manager reconfiguring the window) or a window caught
            // smaller than the frame mid-resize has no room for `Fitted`: ask again.
            if (below.width < frame.width || below.height < frame.height) return false;
            expected = Fitted(frame, below.width, below.height);
            return below == expected;
        });
        EXPECT_TRUE(fitted) << "after " << after << ": " << below.width << "x" << below.height;
    }

    // Once the window manager has set the window's state, or taken it off, and the window
    // has left the size it had before.
    void ExpectState(unsigned long window, const std::string& state, bool on,
                     XSession::Size before) {
        EXPECT_TRUE(WaitUntil([&] {
            const XSession::Size now = x_.WindowSize(window);
            return x_.WindowStates(window).count(state) == (on ? 1u : 0u) && now.width > 0 &&
                   (now.width != before.width || now.height != before.height);
        })) << state
            << (on ? " not set" : " not taken off");
    }

    // Types the keys in turn, each taken by whatever holds the keyboard as it comes.
    void Press(const std::string& keys) { ASSERT_TRUE(x_.Xdotool("key " + keys)) << keys; }

    // A key that pops a menu up; the menu's own keys wait until it holds the keyboard.
    void OpenMenu(const std::string& key) {
        Press(key);
        ASSERT_TRUE(WaitUntil([&] { return x_.MenuShown(); })) << "no menu after " << key;
    }

    void QuitFromTheMenu() {
        OpenMenu("F10");
        Press("Down Down Return");
    }

    void Focus(unsigned long window) {
        ASSERT_TRUE(x_.Xdotool("windowfocus --sync " + std::to_string(window)));
    }

    // Down until the game has moved the ball with it, however long a loaded machine takes.
    void PressUntilTheBallMoves(unsigned long window, const std::string& key) {
        const long from = x_.Ball(window);
        ASSERT_GE(from, 0) << "no ball to steer";
        ASSERT_TRUE(x_.Xdotool("keydown " + key));
        EXPECT_TRUE(x_.BallMoves(window, from)) << key << " did not move the ball";
    }

    void Hold(unsigned long window, const std::string& key) {
        PressUntilTheBallMoves(window, key);
        ASSERT_TRUE(x_.Xdotool("keyup " + key));
    }

    // The game started recording and tracing into `live_`; its window, 0 when none showed.
    unsigned long LaunchRecording(pid_t* game) {
        live_ = std::make_unique<TraceStream>(Path("live.jsonl"));
        *game = x_.Launch(
            {VELKOR2_PROGRAM, "--record", Path("played.replay"), "--trace", live_->Path()});
        return x_.FindGameWindow();
    }

    // Once the game launched recording has heard it lost the focus (a pause or another window)
    // `times` times in all. An inactive game writes nothing more: it is uncovered, to paint,
    // until its trace has come out.
    void ExpectFocusLossHeard(int times = 1) {
        EXPECT_TRUE(WaitUntil([&] {
            const std::string trace = live_->Text();
            int heard = 0;
            for (std::size_t at = trace.find(FOCUS_LOST); at != std::string::npos;
                 at = trace.find(FOCUS_LOST, at + 1))
                ++heard;
            if (heard >= times) return true;
            x_.UncoverAll();
            return false;
        })) << "the game did not hear it lost the focus";
    }

    // The one picture F12 saved, once it is there under its name: it is written under a
    // temporary one first.
    std::filesystem::path SavedPicture() {
        std::vector<std::filesystem::path> saved;
        WaitUntil([&] {
            saved.clear();
            for (const auto& entry : std::filesystem::directory_iterator(Path("pictures")))
                saved.push_back(entry.path());
            return saved.size() == 1 && saved[0].extension() == ".png";
        });
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? std::filesystem::path() : saved[0];
    }

    static void ExpectNoKeyDown(const std::string& recording,
                                std::initializer_list<const char*> codes) {
        for (const char* code : codes)
            EXPECT_EQ(recording.find(std::string(" keydown ") + code + "\n"), std::string::npos)
                << "key " << code << " reached the game: " << recording;
    }

    // The run the window recorded and traced, replayed headless, traces the same.
    void ExpectRecordingReplaysTheLiveTrace() {
        ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                              "--trace", Path("replayed.jsonl")}),
                  0);
        EXPECT_EQ(live_->Finish(), FileText(Path("replayed.jsonl")))
            << FileText(Path("played.replay"));
    }

    XSession x_;
    std::unique_ptr<TraceStream> live_;
    ScratchFolder scratch_{"desktop"};
    const std::string folder_ = scratch_.path;
};

TEST_F(DesktopWindowTest, ShowsExactlyTheHeadlessFirstFrameAtEachScale) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    ASSERT_EQ(first_frame.width, CLIENT_WIDTH);
    for (int scale : {1, 2}) {
        const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--scale", std::to_string(scale)});
        const unsigned long window = x_.FindGameWindow();
        ASSERT_NE(window, 0u) << "no window at scale " << scale;
        EXPECT_EQ(x_.WindowTitle(window), "Velkor2");
        const Picture expected = Scaled(first_frame, scale);
        EXPECT_TRUE(GrabWhenEqual(window, expected, scale) == expected) << "scale " << scale;
        if (scale == 1) {
            const int menu_height = x_.WindowSize(window).height - CLIENT_HEIGHT;
            ASSERT_TRUE(x_.Xdotool("windowsize --sync " + std::to_string(window) + " 700 800"));
            ExpectFitted(window, first_frame, menu_height, "a resize to 700x800");
        }
        // Both ways out: Quit from the menu, and the close box.
        if (scale == 1) {
            Focus(window);
            QuitFromTheMenu();
        } else {
            EXPECT_TRUE(x_.RequestClose(window));
        }
        EXPECT_EQ(WaitForExit(game), 0) << "scale " << scale;
    }
}

// Each frame sends only what changed since the one before: after a run of them (the course
// scrolling, the blocks and the ball moving, then a crash, after which nothing is painted) the
// window shows exactly the frame a headless replay of the same run ends on, and again once
// resized.
TEST_F(DesktopWindowTest, AfterARunOfFramesShowsExactlyTheHeadlessLastFrameAtEachScale) {
    // Up and right, up, then left into the wall; the replay lasts until the crash is over.
    const std::string run =
        "0 keydown 0x0D\n1 keyup 0x0D\n2 keydown 0x26\n2 keydown 0x27\n"
        "30 keyup 0x27\n60 keydown 0x25\n150 shot\n";
    const Picture last = HeadlessShot(run);
    WriteText(Path("run.replay"), "velkor2-replay 1\n" + run);
    for (int scale : {1, 2}) {
        const pid_t game = x_.Launch(
            {VELKOR2_PROGRAM, "--scale", std::to_string(scale), "--replay", Path("run.replay")});
        const unsigned long window = x_.FindGameWindow();
        ASSERT_NE(window, 0u) << "no window at scale " << scale;
        const Picture expected = Scaled(last, scale);
        EXPECT_TRUE(GrabWhenEqual(window, expected, scale) == expected) << "scale " << scale;
        if (scale == 1) {
            // Drawn again whole, from what the window kept of those frames.
            const int menu_height = x_.WindowSize(window).height - CLIENT_HEIGHT;
            ASSERT_TRUE(x_.Xdotool("windowsize --sync " + std::to_string(window) + " 700 800"));
            ExpectFitted(window, last, menu_height, "a resize after the run");
        }
        EXPECT_TRUE(x_.RequestClose(window));
        EXPECT_EQ(WaitForExit(game), 0) << "scale " << scale;
    }
}

TEST_F(DesktopWindowTest, KeyboardAndMenuPlayAndTheRecordingReplaysTheSame) {
    const Picture level_two = HeadlessShot("0 command 40004\n1 shot\n");
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    Focus(window);

    OpenMenu("alt+n");
    Press("2");
    EXPECT_TRUE(GrabWhenEqual(window, level_two) == level_two)
        << "the level caption did not change";

    Press("Return");
    EXPECT_TRUE(RunStarted(window)) << "the run did not start";
    Hold(window, "Up");
    Press("Left z x");

    // Another application, over the game, takes the focus; it goes away while the game is
    // inactive, uncovering it, and then the game gets the focus back.
    const pid_t other =
        x_.Launch({"env", "LC_ALL=C", "xmessage", "-geometry", "+200+300", "other"});
    std::string other_window;
    ASSERT_TRUE(WaitUntil([&] {
        other_window = x_.Output("search --onlyvisible --name '^xmessage$'");
        return !other_window.empty();
    })) << "xmessage did not appear";
    PressUntilTheBallMoves(window, "Right");  // held as the focus goes
    ASSERT_TRUE(x_.Xdotool("windowfocus --sync " + other_window));
    ASSERT_TRUE(x_.Xdotool("keyup Right"));
    ExpectFocusLossHeard();
    kill(other, SIGTERM);
    WaitForExit(other, 5);
    // Gone from the server, the game uncovered, before the focus comes back.
    ASSERT_TRUE(WaitUntil([&] {
        return x_.Output("search --onlyvisible --name '^xmessage$'").empty();
    })) << "xmessage stayed";
    Focus(window);
    Press("Right");

    OpenMenu("alt+f");
    Press("s");
    ASSERT_EQ(WaitForExit(game), 0);

    ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                          "--trace", Path("replayed.jsonl")}),
              0);
    const std::string recording = FileText(Path("played.replay"));
    const std::size_t released = recording.find(" keyup 39\n");
    EXPECT_LT(released, recording.find(" activate 0\n"))
        << "a key held as the focus left stays held:\n"
        << recording;
    const std::string live = live_->Finish();
    EXPECT_NE(live.find("\"speed_divisor\":2"), std::string::npos);
    EXPECT_NE(live.find("\"ev\":\"key\",\"w\":38"), std::string::npos);
    EXPECT_NE(live.find(FOCUS_LOST), std::string::npos);
    EXPECT_EQ(live, FileText(Path("replayed.jsonl"))) << "recording:\n" << recording;
}

TEST_F(DesktopWindowTest, ReplaysThenHandsOverToTheKeyboard) {
    const Picture level_three = HeadlessShot("0 command 40005\n1 shot\n");
    WriteText(Path("level.replay"), "velkor2-replay 1\n0 command 40005\n");
    const pid_t game = x_.Launch(
        {VELKOR2_PROGRAM, "--replay", Path("level.replay"), "--trace", Path("live.jsonl")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(GrabWhenEqual(window, level_three) == level_three);
    Focus(window);
    QuitFromTheMenu();
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string trace = FileText(Path("live.jsonl"));
    EXPECT_NE(trace.find("{\"ev\":\"command\",\"w\":40005,\"t\":0,"), std::string::npos)
        << trace.substr(0, 400);
    EXPECT_NE(trace.find("{\"ev\":\"command\",\"w\":40001,"), std::string::npos);
}

TEST_F(DesktopWindowTest, DemoPlaysTheLevelsRouteToTheGoalThenHandsOverToTheKeyboard) {
    const std::string route = FileText(VELKOR2_ROUTES "/clear-level-3.replay");
    ASSERT_FALSE(route.empty());
    const Picture cleared = HeadlessShot(route.substr(route.find('\n') + 1));
    const pid_t game =
        x_.Launch({VELKOR2_PROGRAM, "--demo", "3", "--unpaced", "--trace", Path("live.jsonl")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(GrabWhenEqual(window, cleared) == cleared) << "the clear banner frame";
    Focus(window);
    QuitFromTheMenu();
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string trace = FileText(Path("live.jsonl"));
    const std::size_t goal = trace.find("\"goal_reached\":1");
    ASSERT_NE(goal, std::string::npos) << trace.substr(0, 400);
    const std::size_t line = trace.rfind('\n', goal) + 1;
    const std::string goal_tick = "{\"ev\":\"tick\",\"w\":0,\"t\":500,";
    EXPECT_EQ(trace.compare(line, goal_tick.size(), goal_tick), 0) << trace.substr(line, 100);
    EXPECT_NE(trace.find("{\"ev\":\"command\",\"w\":40001,", goal), std::string::npos);
}

TEST_F(DesktopWindowTest, FocusedAfterAReplayThatLeftTheGameInactiveTheGameRuns) {
    // Focus given during the replay or after it, the game must take it once the replay ends.
    WriteText(Path("inactive.replay"), "velkor2-replay 1\n30 activate 0\n");
    TraceStream trace(Path("live.jsonl"));
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--replay", Path("inactive.replay"), "--record",
                                  Path("played.replay"), "--trace", trace.Path()});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);
    // Keys during the replay are not the player's: Enter waits until the game is active again.
    EXPECT_TRUE(WaitUntil([&] {
        const std::string text = trace.Text();
        const std::size_t inactive = text.find(FOCUS_LOST);
        return inactive != std::string::npos &&
               text.find("{\"ev\":\"activate\",\"w\":1,", inactive) != std::string::npos;
    })) << "the game did not take the focus after the replay";
    Press("Return");
    EXPECT_TRUE(RunStarted(window)) << "the run did not start";
    QuitFromTheMenu();
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string live = trace.Finish();
    const std::size_t started = live.find("{\"ev\":\"key\",\"w\":13,");
    ASSERT_NE(started, std::string::npos) << live.substr(0, 400);
    EXPECT_NE(live.find("{\"ev\":\"tick\",", started), std::string::npos)
        << "no tick after Enter: the game stayed inactive";
    ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                          "--trace", Path("replayed.jsonl")}),
              0);
    EXPECT_EQ(live, FileText(Path("replayed.jsonl"))) << "recording:\n"
                                                      << FileText(Path("played.replay"));
}

TEST_F(DesktopWindowTest, InterruptedFromTheTerminalTheGameStillWritesItsRecording) {
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--record", Path("played.replay")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);
    Press("Return");
    EXPECT_TRUE(RunStarted(window)) << "the run did not start";
    OpenMenu("alt+n");  // the menu left open must not hold the end
    kill(game, SIGINT);
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string recording = FileText(Path("played.replay"));
    EXPECT_NE(recording.find(" keydown 13\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.substr(recording.size() - 6), "close\n") << recording;
}

// The recording's comment lines time its live input, which --verify checks against the ticks:
// live as played, not once the times are gone (a tool's replay), not when they come too fast.
TEST_F(DesktopWindowTest, ARecordingPlayedLiveVerifiesAsLiveAndItsInputWithoutTimesDoesNot) {
    TraceStream trace(Path("live.jsonl"));
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--speed", "60", "--record", Path("live.replay"),
                                  "--trace", trace.Path()});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);
    // A key the game does nothing with: the ball stays at the start, where nothing hits it. The
    // keys come a third of a second of the game's ticks apart, so that halved times show.
    for (const char* key : {"Return", "a", "a", "a", "a", "a", "a"}) {
        const long before = trace.LastTick();
        Press(key);
        ASSERT_TRUE(WaitUntil([&] { return trace.LastTick() >= before + 20; })) << "no ticks";
    }
    EXPECT_TRUE(x_.RequestClose(window));
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string recording = FileText(Path("live.replay"));
    EXPECT_EQ(recording.rfind("velkor2-replay 1\n# program velkor2 ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\n# host gtk\n# speed 60\n"), std::string::npos) << recording;

    // The same input with the times left out, and with every time halved.
    std::istringstream lines(recording);
    std::string untimed, hurried;
    for (std::string line; std::getline(lines, line);) {
        unsigned tick = 0, milliseconds = 0;
        if (std::sscanf(line.c_str(), "# live %u %u", &tick, &milliseconds) == 2) {
            hurried += "# live " + std::to_string(tick) + " " + std::to_string(milliseconds / 2);
        } else {
            untimed += line + "\n";
            hurried += line;
        }
        hurried += "\n";
    }
    WriteText(Path("untimed.replay"), untimed);
    WriteText(Path("hurried.replay"), hurried);
    const std::string verify = std::string(VELKOR2_PROGRAM) + " --verify ";
    const std::string live = RunOutput(verify + Path("live.replay"));
    EXPECT_NE(live.find("\"outcome\":\"unfinished\",\"ticks\":"), std::string::npos) << live;
    EXPECT_NE(live.find("\"fresh\":true,\"live\":true,"), std::string::npos) << live << recording;
    for (const char* forged : {"untimed.replay", "hurried.replay"}) {
        const std::string result = RunOutput(verify + Path(forged));
        EXPECT_NE(result.find("\"fresh\":true,\"live\":false,"), std::string::npos)
            << forged << ": " << result;
    }
}

TEST_F(DesktopWindowTest, UnwritableRecordingStopsBeforeTheGame) {
    std::string errors;
    EXPECT_EQ(RunCommand({VELKOR2_PROGRAM, "--record", Path("missing/played.replay")},
                         x_.DisplayName(), &errors),
              1);
    EXPECT_NE(errors.find("missing/played.replay"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

TEST_F(DesktopWindowTest, RecordingThatCannotBeWrittenAtTheEndFailsTheRun) {
    // The device takes the open and refuses the bytes, as a full disk would.
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--record", "/dev/full"});
    ASSERT_NE(x_.FindGameWindow(), 0u);
    kill(game, SIGINT);
    EXPECT_EQ(WaitForExit(game), 1);
}

TEST_F(DesktopWindowTest, F10ThenALetterChoosesTheMenuItem) {
    const Picture level_three = HeadlessShot("0 command 40005\n1 shot\n");
    const pid_t game = x_.Launch({VELKOR2_PROGRAM});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);
    OpenMenu("F10");
    Press("n 3");
    EXPECT_TRUE(GrabWhenEqual(window, level_three) == level_three);
    OpenMenu("F10");
    Press("s");
    EXPECT_EQ(WaitForExit(game), 0);
}

// The English menu from the settings or --lang: its own bar, the same letters and commands, the
// same picture.
TEST_F(DesktopWindowTest, TheEnglishMenuChoosesAsTheJapaneseOne) {
    const Picture level_three = HeadlessShot("0 command 40005\n1 shot\n");
    Picture bars[2];
    const char* const languages[] = {"ja", "en"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(languages[run]);
        WriteText(Settings(),
                  std::string("[window]\nscale=1\nfullscreen=false\nspeed=60\nlanguage=") +
                      (run == 0 ? "en" : "ja") + "\n");
        const std::string before = FileText(Settings());
        const pid_t game = x_.Launch(
            {VELKOR2_PROGRAM, "--lang", languages[run], "--record", Path("played.replay")});
        const unsigned long window = x_.FindGameWindow();
        ASSERT_NE(window, 0u);
        Focus(window);
        OpenMenu("F10");
        Press("n 3");
        EXPECT_TRUE(GrabWhenEqual(window, level_three) == level_three);
        const Picture whole = x_.Grab(window);
        bars[run] = whole.Crop(0, 0, whole.width, whole.height - CLIENT_HEIGHT);
        OpenMenu("F10");
        Press("s");
        ASSERT_EQ(WaitForExit(game), 0);
        const std::string recording = FileText(Path("played.replay"));
        EXPECT_NE(recording.find(" command 40005\n"), std::string::npos) << recording;
        EXPECT_NE(recording.find(" command 40001\n"), std::string::npos) << recording;
        EXPECT_EQ(FileText(Settings()), before) << "--lang was saved";
    }
    EXPECT_FALSE(bars[0] == bars[1]) << "the same menu bar in both languages";
}

// The host's screens (the pause mark, the options, the records) darken the whole picture, the
// white side panel with it.
bool ShowsAScreen(const XSession& x, unsigned long window) {
    const Picture shown = x.Grab(window);
    return !shown.pixels.empty() && shown.pixels.back() != 0xFFFFFF;
}

// Verified, the kept recording is the same run as the route, its digest aside.
std::string WithoutDigest(const std::string& line) {
    return line.substr(0, line.find("\"sha256\""));
}

// A clear in the window is kept as the level's best: shown on the records screen, played in a
// window of its own and deleted once asked twice.
TEST_F(DesktopWindowTest, ANewBestIsKeptListedWatchedAndDeleted) {
    const std::string route = VELKOR2_ROUTES "/clear-level-3.replay";
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--replay", route, "--unpaced"});
    auto game_windows = [&] {
        std::istringstream lines(RunOutput("xdotool search --onlyvisible --name '^Velkor2$'"));
        std::vector<unsigned long> windows;
        for (unsigned long window = 0; lines >> window;)
            windows.push_back(window);
        return windows;
    };
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    const std::string best = Path("data/velkor2/records/level-3.replay");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(best); })) << "no best kept";
    const std::string verify = std::string(VELKOR2_PROGRAM) + " --verify ";
    const std::string kept = RunOutput(verify + best);
    EXPECT_NE(kept.find("\"outcome\":\"clear\""), std::string::npos) << kept;
    EXPECT_EQ(WithoutDigest(kept), WithoutDigest(RunOutput(verify + route)));
    // The list of runs is written after the best.
    EXPECT_TRUE(WaitUntil([&] {
        return FileText(Path("data/velkor2/records/runs.txt")).find(" 3 clear 499 ") !=
               std::string::npos;
    }));

    Focus(window);
    Press("F9");
    ASSERT_TRUE(WaitUntil([&] { return ShowsAScreen(x_, window); })) << "no records screen";

    // Watch: the best plays in a window of its own; closed, the screen is back.
    Press("Return");
    unsigned long watching = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (unsigned long shown : game_windows()) {
            if (shown != window) watching = shown;
        }
        return watching != 0;
    })) << "the best was not played";
    // Keys wait until the screen has seen that program end, not only its window go.
    const std::string watcher = "/proc/" + x_.Output("getwindowpid " + std::to_string(watching));
    ASSERT_TRUE(std::filesystem::exists(watcher)) << watcher;
    ASSERT_TRUE(x_.RequestClose(watching));
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(watcher); }));
    Focus(window);

    // A best is asked for once more before it goes; the second key waits for the question.
    const Picture before_asking = x_.Grab(window);
    Press("Delete");
    ASSERT_TRUE(WaitUntil([&] {
        const Picture shown = x_.Grab(window);
        return ShowsAScreen(x_, window) && !(shown == before_asking);
    })) << "not asked";
    EXPECT_TRUE(std::filesystem::exists(best));
    Press("Delete");
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(best); })) << "not deleted";
    EXPECT_NE(FileText(Path("data/velkor2/records/runs.txt")).find(" 3 clear 499 "),
              std::string::npos)
        << "the run stays among the last";

    Press("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !ShowsAScreen(x_, window); })) << "the screen stayed";
    ASSERT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(WaitForExit(game), 0);
}

// With the ghost on, the best of the level runs beside the player's run over the picture only:
// the trace is the headless one.
TEST_F(DesktopWindowTest, TheGhostOfTheBestNeverChangesTheTrace) {
    const std::string route = VELKOR2_ROUTES "/clear-level-3.replay";
    std::string best = FileText(route);
    ASSERT_FALSE(best.empty());
    best.insert(best.find('\n') + 1,
                "# best 2026-12-26T05:30:00Z 3 clear 499 3400 fresh played 0\n");
    ASSERT_EQ(std::filesystem::create_directories(Path("data/velkor2/records")), true);
    WriteText(Path("data/velkor2/records/level-3.replay"), best);
    WriteText(Settings(), "[window]\nscale=1\nghost=on\n");
    ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", route, "--trace",
                          Path("headless.jsonl")}),
              0);
    const pid_t game = x_.Launch(
        {VELKOR2_PROGRAM, "--replay", route, "--speed", "240", "--trace", Path("live.jsonl")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    // The run is over once the records hold it.
    ASSERT_TRUE(WaitUntil([&] {
        return FileText(Path("data/velkor2/records/runs.txt")).find(" 3 clear 499 ") !=
               std::string::npos;
    }));
    ASSERT_TRUE(x_.RequestClose(window));
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string headless = FileText(Path("headless.jsonl"));
    const std::string live = FileText(Path("live.jsonl"));
    // The window's trace goes on with the close; up to it, it is the headless one.
    EXPECT_EQ(live.substr(0, headless.rfind('\n', headless.size() - 2) + 1),
              headless.substr(0, headless.rfind('\n', headless.size() - 2) + 1));
}

// A bound key enters the queue as the game's own, so the recording replays the same anywhere.
TEST_F(DesktopWindowTest, ABoundKeyIsRecordedAsTheGamesKeyAndReplaysTheSame) {
    WriteText(Settings(), "[window]\nscale=1\n[keys]\nstart=space\nup=w\n");
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    Focus(window);
    Press("space");
    EXPECT_TRUE(RunStarted(window)) << "space did not start the run";
    Hold(window, "w");
    OpenMenu("F10");
    Press("s");
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    EXPECT_NE(recording.find(" keydown 13\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" keydown 38\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" keyup 38\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" keydown 32\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" keydown 87\n"), std::string::npos) << recording;
    ExpectRecordingReplaysTheLiveTrace();
}

TEST_F(DesktopWindowTest, BrokenSettingsAreSaidInOneLineAndLeftAsTheyAre) {
    const std::string broken = "[window\nscale=2\n";
    WriteText(Settings(), broken);
    const pid_t game = x_.Launch(
        {"sh", "-c", std::string(VELKOR2_PROGRAM) + " 2>" + Path("errors.txt") + " --speed 120"});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    // The defaults: the largest scale whose window fits the 1600x1500 screen.
    EXPECT_TRUE(WaitUntil([&] { return x_.WindowSize(window).width == 2 * CLIENT_WIDTH; }))
        << x_.WindowSize(window).width;
    const std::string icons =
        RunOutput("xprop -len 1000000 -id " + std::to_string(window) + " _NET_WM_ICON");
    for (const char* size : {"Icon (16 x 16)", "Icon (64 x 64)", "Icon (256 x 256)"})
        EXPECT_NE(icons.find(size), std::string::npos) << size;
    EXPECT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(WaitForExit(game), 0);
    const std::string errors = FileText(Path("errors.txt"));
    EXPECT_NE(errors.find(Settings()), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_EQ(FileText(Settings()), broken);
}

TEST_F(DesktopWindowTest, AReplayGivesTheSameTraceAtEverySpeed) {
    WriteText(Path("run.replay"),
              "velkor2-replay 1\n0 keydown 13\n20 keydown 38\n40 keyup 38\n60 command 40001\n");
    ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("run.replay"), "--trace",
                          Path("headless.jsonl")}),
              0);
    const std::string headless = FileText(Path("headless.jsonl"));
    for (int speed : {30, 60, 240}) {
        const std::string trace = Path("window-" + std::to_string(speed) + ".jsonl");
        const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--speed", std::to_string(speed), "--replay",
                                      Path("run.replay"), "--trace", trace});
        ASSERT_EQ(WaitForExit(game), 0) << "speed " << speed;
        // How long the run takes is the pace's own test's (on a fake clock) and the speed
        // benchmark's (bench/desktop/speed.sh).
        EXPECT_EQ(FileText(trace), headless) << "speed " << speed;
    }
}

TEST_F(DesktopWindowTest, PauseIsALossOfFocusForTheGameAndF12SavesItsFrame) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(GrabWhenEqual(window, first_frame) == first_frame);
    Focus(window);
    Press("p");
    EXPECT_FALSE(
        GrabWhen(window, 1, [&](const Picture& shown) { return !(shown == first_frame); }) ==
        first_frame)
        << "no pause mark";
    ExpectFocusLossHeard();

    // The saved picture is the game's frame, without the mark.
    Press("F12");
    const std::filesystem::path saved = SavedPicture();
    EXPECT_EQ(saved.extension(), ".png");
    EXPECT_TRUE(WaitUntil([&] {
        return x_.WindowTitle(window).find(saved.string()) != std::string::npos;
    })) << x_.WindowTitle(window);
    Picture picture;
    ASSERT_TRUE(ReadPng(saved.string(), &picture));
    EXPECT_TRUE(picture == first_frame);

    Press("Pause");
    EXPECT_TRUE(GrabWhenEqual(window, first_frame) == first_frame) << "the mark stayed";
    // Paused and back during a run.
    Press("Return");
    EXPECT_TRUE(RunStarted(window)) << "the run did not start";
    Press("p");
    EXPECT_TRUE(WaitUntil([&] { return ShowsAScreen(x_, window); })) << "no pause mark in the run";
    ExpectFocusLossHeard(2);
    Press("p");
    EXPECT_TRUE(WaitUntil([&] { return !ShowsAScreen(x_, window); })) << "the mark stayed";
    QuitFromTheMenu();
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    const std::size_t paused = recording.find(" activate 0\n");
    ASSERT_NE(paused, std::string::npos) << recording;
    EXPECT_NE(recording.find(" activate 1\n", paused), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" keydown 80\n"), std::string::npos) << "P reached the game";
    EXPECT_EQ(recording.find(" keydown 19\n"), std::string::npos) << "Pause reached the game";
    ExpectRecordingReplaysTheLiveTrace();
}

// Under a real window manager, as a player runs it.
class ManagedDesktopWindowTest : public DesktopWindowTest {
  protected:
    void SetUp() override {
        DesktopWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::system("command -v openbox >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x_.StartWindowManager()) << "openbox did not start";
    }
};

TEST_F(ManagedDesktopWindowTest, ThePictureFitsResizedMaximisedAndFullscreen) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    const pid_t game = x_.Launch({VELKOR2_PROGRAM});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(GrabWhenEqual(window, first_frame) == first_frame);
    const int menu_height = x_.WindowSize(window).height - CLIENT_HEIGHT;
    const std::string id = std::to_string(window);
    ASSERT_TRUE(x_.Xdotool("windowsize --sync " + id + " 1300 " +
                           std::to_string(2 * CLIENT_HEIGHT + menu_height + 40)));
    ExpectFitted(window, first_frame, menu_height, "a resize to 2x and more");
    ASSERT_TRUE(x_.Xdotool("windowsize --sync " + id + " 620 800"));
    ExpectFitted(window, first_frame, menu_height, "a resize to a little over 1x");
    XSession::Size before = x_.WindowSize(window);
    ASSERT_TRUE(x_.Maximise(window));
    ExpectState(window, "_NET_WM_STATE_MAXIMIZED_VERT", true, before);
    ExpectFitted(window, first_frame, menu_height, "a maximise");
    Focus(window);
    before = x_.WindowSize(window);
    Press("F11");
    ExpectState(window, "_NET_WM_STATE_FULLSCREEN", true, before);
    ExpectFitted(window, first_frame, 0, "F11");
    EXPECT_EQ(x_.WindowSize(window).height, 1500) << "not fullscreen";
    before = x_.WindowSize(window);
    Press("alt+Return");
    ExpectState(window, "_NET_WM_STATE_FULLSCREEN", false, before);
    ExpectFitted(window, first_frame, menu_height, "Alt+Enter back from fullscreen");
    EXPECT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(WaitForExit(game), 0);
    // Remembered: the maximised window's scale, not fullscreen.
    const std::string settings = FileText(Settings());
    EXPECT_NE(settings.find("scale=2\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("fullscreen=false\n"), std::string::npos) << settings;
}

TEST_F(ManagedDesktopWindowTest, FullscreenTheMenuIsOneKeyAwayAndItsKeysNeverReachTheGame) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    const Picture level_three = HeadlessShot("0 command 40005\n1 shot\n");
    const Picture reset = HeadlessShot("0 command 40005\n1 command 40002\n2 shot\n");
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--record", Path("played.replay")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(GrabWhenEqual(window, first_frame) == first_frame);
    const int menu_height = x_.WindowSize(window).height - CLIENT_HEIGHT;
    Focus(window);
    Press("F11");
    ExpectFitted(window, first_frame, 0, "F11");
    OpenMenu("F10");
    ExpectFitted(window, first_frame, menu_height, "F10 in fullscreen: the bar over the picture");
    Press("Escape");
    ExpectFitted(window, first_frame, 0, "Escape: the bar gone again");
    OpenMenu("alt+n");
    Press("3");
    ExpectFitted(window, level_three, 0, "Alt+N 3 in fullscreen");
    OpenMenu("alt+f");
    Press("r");
    ExpectFitted(window, reset, 0, "Alt+F R in fullscreen");
    OpenMenu("F10");
    Press("s");
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    EXPECT_NE(recording.find(" command 40005\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" command 40002\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" command 40001\n"), std::string::npos) << recording;
    // F10, Alt, N, 3, F, R, S, Escape.
    ExpectNoKeyDown(recording, {"121", "18", "78", "51", "70", "82", "83", "27"});
}

// The options screen is the host's: set there, a setting is saved and applied at once, while
// the game only hears a pause, so the run replays the same and the saved picture is its own.
TEST_F(ManagedDesktopWindowTest, OptionsAreSavedAndAppliedAndTheGameOnlySeesAPause) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(GrabWhenEqual(window, first_frame) == first_frame);
    const Picture whole = x_.Grab(window);
    const Picture japanese_bar = whole.Crop(0, 0, whole.width, whole.height - CLIENT_HEIGHT);
    Focus(window);
    // From the pause screen; the speed one step up, the menu in English.
    Press("p F2 Right Down Down Down Right");
    EXPECT_FALSE(
        GrabWhen(window, 1, [&](const Picture& shown) { return !(shown == first_frame); }) ==
        first_frame)
        << "no options screen";
    EXPECT_TRUE(WaitUntil([&] {
        const Picture now = x_.Grab(window);
        return !now.pixels.empty() &&
               !(now.Crop(0, 0, now.width, now.height - CLIENT_HEIGHT) == japanese_bar);
    })) << "the menu bar stayed Japanese";
    ExpectFocusLossHeard();

    Press("F12");
    Picture picture;
    ASSERT_TRUE(ReadPng(SavedPicture().string(), &picture));
    EXPECT_TRUE(picture == first_frame) << "the options screen is in the saved picture";

    // Fullscreen on, then up bound to W.
    XSession::Size before = x_.WindowSize(window);
    Press("Up Right");
    ExpectState(window, "_NET_WM_STATE_FULLSCREEN", true, before);
    Press("Down Down Return w Escape p");
    ExpectFitted(window, first_frame, 0, "the options screen and the pause closed");
    const std::string settings = FileText(Settings());
    for (const char* line : {"speed=90\n", "language=en\n", "fullscreen=true\n", "up=w\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << " not saved: " << settings;

    Press("Return");
    Hold(window, "w");
    OpenMenu("F10");
    Press("s");
    ASSERT_EQ(WaitForExit(game), 0);
    const std::string recording = FileText(Path("played.replay"));
    EXPECT_NE(recording.find(" activate 0\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" keydown 38\n"), std::string::npos) << "W did not steer up";
    // F2, Right, Down, Up, W, Escape: the screen's keys, never the game's.
    ExpectNoKeyDown(recording, {"113", "39", "40", "87", "27"});
    ExpectRecordingReplaysTheLiveTrace();
}

// A held key comes again and again; the window's own act once for each time it goes down.
TEST_F(ManagedDesktopWindowTest, AHeldWindowKeyActsOnceUntilPressedAgain) {
    const pid_t game = x_.Launch({VELKOR2_PROGRAM});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    ASSERT_GE(x_.Ball(window), 0) << "the game was never shown";
    Focus(window);
    XSession::Size before = x_.WindowSize(window);
    ASSERT_TRUE(x_.HoldRepeated(window, "F11", 3)) << "F11 did not repeat";
    ExpectState(window, "_NET_WM_STATE_FULLSCREEN", true, before);
    ASSERT_TRUE(x_.HoldRepeated(window, "F12", 3)) << "F12 did not repeat";
    // Once P's pause shows, the window has taken every press before it.
    Press("p");
    EXPECT_TRUE(WaitUntil([&] { return ShowsAScreen(x_, window); })) << "no pause mark";
    SavedPicture();
    EXPECT_TRUE(x_.WindowStates(window).count("_NET_WM_STATE_FULLSCREEN"))
        << "fullscreen left while F11 was held";
    before = x_.WindowSize(window);
    Press("F11");
    ExpectState(window, "_NET_WM_STATE_FULLSCREEN", false, before);
    EXPECT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(WaitForExit(game), 0);
}

TEST_F(DesktopWindowTest, TheCommandLineIsForOneStartAndAScaleThatDoesNotFitIsSaid) {
    WriteText(Settings(), "[window]\nscale=1\nfullscreen=false\nspeed=60\n");
    const std::string before = FileText(Settings());
    WriteText(Path("quit.replay"), "velkor2-replay 1\n30 command 40001\n");
    std::string errors;
    // The test's screen is 1600x1500: 2x fits, 3x does not.
    EXPECT_EQ(RunCommand({VELKOR2_PROGRAM, "--scale", "3", "--speed", "240", "--replay",
                          Path("quit.replay")},
                         x_.DisplayName(), &errors),
              0);
    EXPECT_EQ(errors, "velkor2: scale 3 does not fit the screen's 1600x1500 work area; using 2\n");
    EXPECT_EQ(FileText(Settings()), before) << "the command line was saved";
}

TEST(DesktopWithoutDisplay, SaysSoInOneLineAndExitsWithOne) {
    setenv("LSAN_OPTIONS", "suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
    std::string errors;
    EXPECT_EQ(RunCommand({VELKOR2_PROGRAM}, "", &errors), 1);
    EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
