// A virtual gamepad plugged into the window: it starts and steers a run, and the recording
// replays headless to the trace the window wrote.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/hosts/gtk/x_session.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"
#include "winapi/client_size.h"

namespace {

// The ball's x in the first trace line at or after `from` that is a tick.
int BallXAtTickAfter(const std::string& trace, std::size_t from) {
    const std::size_t tick = trace.find("{\"ev\":\"tick\"", from);
    const std::size_t field = trace.find("\"ball_x\":", tick);
    if (tick == std::string::npos || field == std::string::npos) return -1;
    return std::atoi(trace.c_str() + field + 9);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class GamepadWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested";
        }
        setenv("LSAN_OPTIONS", "suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        ASSERT_EQ(mkfifo(Path("pad").c_str(), 0600), 0);
        // The window remembers its settings and records: in the scratch folder, never the user's
        // own.
        setenv("XDG_CONFIG_HOME", Path(".config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path(".local/share").c_str(), 1);
    }

    void TearDown() override {
        if (pad_ >= 0) close(pad_);
        x_.Stop();
    }

    std::string Path(const std::string& name) const { return scratch_.path + "/" + name; }

    // Sends one line to the virtual pad, and waits until the game's poll has taken it.
    void Pad(const std::string& line) {
        if (pad_ < 0) pad_ = open(Path("pad").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(pad_, 0) << "the game does not read its pad commands";
        const std::size_t before = FileText(Path("heard")).size();
        const std::string text = line + "\n";
        ASSERT_EQ(write(pad_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Unplugged, the pad lets go of its buttons first.
        ASSERT_TRUE(WaitUntil([&] {
            const std::string heard = FileText(Path("heard"));
            return heard.size() > before && ("\n" + heard).ends_with("\n" + text);
        })) << "the game did not hear "
            << line << ":\n"
            << FileText(Path("heard"));
    }

    // The pad's game started recording and tracing, its window focused; 0 when none showed.
    unsigned long LaunchRecording(pid_t* game) {
        *game = x_.Launch({VELKOR2_PAD_GAME, Path("pad"), Path("heard"), "--record",
                           Path("played.replay"), "--trace", Path("live.jsonl")});
        const unsigned long window = x_.FindGameWindow();
        if (window != 0) {
            EXPECT_TRUE(x_.Xdotool("windowfocus --sync " + std::to_string(window)));
        }
        return window;
    }

    // The recording replayed headless traces the same as the live run.
    void ExpectRecordingReplaysTheLiveTrace() {
        ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                              "--trace", Path("replayed.jsonl")}),
                  0);
        EXPECT_EQ(FileText(Path("live.jsonl")), FileText(Path("replayed.jsonl")))
            << "recording:\n"
            << FileText(Path("played.replay"));
    }

    XSession x_;
    ScratchFolder scratch_{"gamepad"};
    int pad_ = -1;
};

TEST_F(GamepadWindowTest, APadPluggedInStartsAndSteersARunThatReplaysTheSame) {
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);

    Pad("plug");
    Pad("button start 1");
    Pad("button start 0");
    long ball = x_.Ball(window);
    Pad("axis leftx 32767");  // right, held over ticks
    EXPECT_TRUE(x_.BallMoves(window, ball, 2)) << "the stick did not steer";
    Pad("axis leftx 0");
    Pad("axis leftx -30000");  // up and to the left, both held
    Pad("axis lefty -30000");
    Pad("axis leftx 0");
    Pad("axis lefty 0");
    // Held on the keyboard and the pad, the key stays down until both let go.
    ball = x_.Ball(window);
    ASSERT_TRUE(x_.Xdotool("keydown Up"));
    EXPECT_TRUE(x_.BallMoves(window, ball)) << "Up did not steer";
    Pad("button dpup 1");
    ASSERT_TRUE(x_.Xdotool("keyup Up"));
    Pad("button dpup 0");
    Pad("button rightshoulder 1");
    Pad("button rightshoulder 0");
    Pad("button dpright 1");
    Pad("unplug");  // takes its held key along
    ASSERT_TRUE(x_.RequestClose(window));
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    // Each key goes down and up once, in this order.
    const char* expected[] = {" keydown 13\n", " keyup 13\n",   " keydown 39\n", " keyup 39\n",
                              " keydown 37\n", " keydown 38\n", " keyup 37\n",   " keyup 38\n",
                              " keydown 38\n", " keyup 38\n",   " keydown 88\n", " keyup 88\n",
                              " keydown 39\n", " keyup 39\n",   " close\n"};
    std::size_t at = 0;
    for (const char* line : expected) {
        at = recording.find(line, at);
        ASSERT_NE(at, std::string::npos) << "no" << line << "in order in:\n" << recording;
    }
    EXPECT_EQ(Count(recording, " keydown 38\n"), 2u) << recording;
    EXPECT_EQ(Count(recording, " keyup 38\n"), 2u) << "up let go early:\n" << recording;

    const std::string live = FileText(Path("live.jsonl"));
    const std::size_t steered = live.find("{\"ev\":\"key\",\"w\":39,");
    ASSERT_NE(steered, std::string::npos) << live.substr(0, 400);
    EXPECT_GT(BallXAtTickAfter(live, live.find("{\"ev\":\"tick\"", steered) + 1),
              BallXAtTickAfter(live, steered))
        << "the ball did not move right while the stick was held";
    ExpectRecordingReplaysTheLiveTrace();
}

// A button bound in [keys] plays its game key before the queue, so the recording holds the
// game's code and replays the same.
TEST_F(GamepadWindowTest, ABoundButtonPlaysItsGameKey) {
    ASSERT_TRUE(std::filesystem::create_directories(Path(".config/velkor2")));
    std::ofstream(Path(".config/velkor2/settings.ini")) << "[keys]\nstart=pad:y\nx=pad:b\n";
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    Pad("plug");
    for (const char* button : {"y", "b"}) {
        Pad(std::string("button ") + button + " 1");
        Pad(std::string("button ") + button + " 0");
    }
    ASSERT_TRUE(x_.RequestClose(window));
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    std::size_t at = 0;
    for (const char* line : {" keydown 13\n", " keyup 13\n", " keydown 88\n", " keyup 88\n"}) {
        at = recording.find(line, at);
        ASSERT_NE(at, std::string::npos) << "no" << line << "in order in:\n" << recording;
    }
    ExpectRecordingReplaysTheLiveTrace();
}

// The options screen binds the next pad button pressed: while the screen is open the button
// never reaches the game, and once it closes the button plays its new game key.
TEST_F(GamepadWindowTest, AButtonBoundOnTheOptionsScreenPlaysItsGameKey) {
    const std::string settings = Path(".config/velkor2/settings.ini");
    ASSERT_TRUE(std::filesystem::create_directories(Path(".config/velkor2")));
    std::ofstream(settings) << "[window]\nscale=1\n";
    const Picture first_frame = HeadlessShot(VELKOR2_PROGRAM, scratch_.path, "0 shot\n");
    pid_t game = 0;
    const unsigned long window = LaunchRecording(&game);
    ASSERT_NE(window, 0u);
    // The window's client area, below the menu bar.
    const auto client = [&] {
        const Picture whole = x_.Grab(window);
        return whole.Crop(0, whole.height - CLIENT_HEIGHT, CLIENT_WIDTH, CLIENT_HEIGHT);
    };
    ASSERT_TRUE(WaitUntil([&] { return client() == first_frame; })) << "no first frame";
    Pad("plug");
    // Up's row, the fifth, waits for its binding.
    ASSERT_TRUE(x_.Xdotool("key F2 Down Down Down Down Return"));
    ASSERT_TRUE(WaitUntil([&] {
        const Picture shown = client();
        return !shown.pixels.empty() && !(shown == first_frame);
    })) << "no options screen";
    // A, usually Enter, goes down until the screen has bound it.
    ASSERT_TRUE(WaitUntil([&] {
        Pad("button a 1");
        Pad("button a 0");
        return FileText(settings).find("up=pad:a\n") != std::string::npos;
    })) << FileText(settings);
    ASSERT_TRUE(x_.Xdotool("key Escape"));
    ASSERT_TRUE(WaitUntil([&] { return client() == first_frame; })) << "the screen stayed open";
    Pad("button a 1");
    Pad("button a 0");
    ASSERT_TRUE(x_.RequestClose(window));
    ASSERT_EQ(WaitForExit(game), 0);

    const std::string recording = FileText(Path("played.replay"));
    const std::size_t down = recording.find(" keydown 38\n");
    ASSERT_NE(down, std::string::npos) << "A did not play up:\n" << recording;
    EXPECT_NE(recording.find(" keyup 38\n", down), std::string::npos) << recording;
    // A's Enter, F2, Down, Escape: none of them the game's.
    for (const char* code : {"13", "113", "40", "27"}) {
        EXPECT_EQ(recording.find(std::string(" keydown ") + code + "\n"), std::string::npos)
            << code << " reached the game:\n"
            << recording;
    }
    ExpectRecordingReplaysTheLiveTrace();
}

}  // namespace
