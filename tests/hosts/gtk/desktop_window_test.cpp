// The window on a private X server, driven from the keyboard with xdotool.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "game/course.h"
#include "tests/hosts/gtk/x_session.h"
#include "tests/support/file_text.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"
#include "winapi/client_size.h"

namespace {

constexpr std::uint32_t BANNER_YELLOW = 0xFFFF00;  // only the start banner has it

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
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested";
        }
        // In a sanitized build the game would fail at exit for fontconfig's cache alone.
        setenv("LSAN_OPTIONS", "suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        ASSERT_FALSE(folder_.empty());
    }

    void TearDown() override { x_.Stop(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // The client area that a headless run writes at the replay's one shot.
    Picture HeadlessShot(const std::string& events) {
        const ScratchFolder shots("shots");
        WriteText(Path("shot.replay"), "velkor2-replay 1\n" + events);
        Picture picture;
        EXPECT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("shot.replay"),
                              "--shots", shots.path}),
                  0);
        EXPECT_TRUE(ReadPng(shots.path + "/shot-0001.png", &picture));
        return picture;
    }

    // The window's client area, the bottom left of a window of the size it was made with.
    Picture GrabClientArea(unsigned long window, int scale) const {
        const Picture whole = x_.Grab(window);
        return whole.Crop(0, whole.height - CLIENT_HEIGHT * scale, CLIENT_WIDTH * scale,
                          CLIENT_HEIGHT * scale);
    }

    // The window's client area once `shown` holds for it, or as it stands after a few seconds.
    template <typename Condition>
    Picture GrabWhen(unsigned long window, int scale, Condition shown) {
        Picture picture;
        for (int attempt = 0; attempt < 100; ++attempt) {
            picture = GrabClientArea(window, scale);
            if (shown(picture)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return picture;
    }

    Picture GrabWhenEqual(unsigned long window, const Picture& expected, int scale = 1) {
        return GrabWhen(window, scale, [&](const Picture& picture) { return picture == expected; });
    }

    // Made larger, the window shows the same client area at its top left, white around it.
    void ExpectWhiteAroundWhenLarger(unsigned long window, const Picture& client_area) {
        const int menu_height = x_.Grab(window).height - CLIENT_HEIGHT;
        ASSERT_TRUE(x_.Xdotool("windowsize --sync " + std::to_string(window) + " 700 800"));
        Picture whole;
        for (int attempt = 0; attempt < 100; ++attempt) {
            whole = x_.Grab(window);
            if (whole.width == 700 &&
                whole.Crop(0, menu_height, CLIENT_WIDTH, CLIENT_HEIGHT) == client_area &&
                whole.At(699, 799) == 0xFFFFFF) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(whole.width, 700);
        EXPECT_TRUE(whole.Crop(0, menu_height, CLIENT_WIDTH, CLIENT_HEIGHT) == client_area);
        int not_white = 0;
        for (int y = menu_height; y < whole.height; ++y) {
            for (int x = 0; x < whole.width; ++x) {
                const bool client = x < CLIENT_WIDTH && y < menu_height + CLIENT_HEIGHT;
                if (!client && whole.At(x, y) != 0xFFFFFF) ++not_white;
            }
        }
        EXPECT_EQ(not_white, 0) << "pixels around the client area that are not white";
    }

    // Types each key in turn, with time for the menu to open between them.
    void Type(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            ASSERT_TRUE(x_.Xdotool(std::string("key ") + key)) << key;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    void Focus(unsigned long window) {
        ASSERT_TRUE(x_.Xdotool("windowfocus --sync " + std::to_string(window)));
    }

    XSession x_;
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
        if (scale == 1) ExpectWhiteAroundWhenLarger(window, first_frame);
        // Both ways out: Quit from the menu, and the close box.
        if (scale == 1) {
            Focus(window);
            Type({"F10", "Down", "Down", "Return"});
        } else {
            EXPECT_TRUE(x_.RequestClose(window));
        }
        EXPECT_EQ(WaitForExit(game, 10), 0) << "scale " << scale;
    }
}

TEST_F(DesktopWindowTest, KeyboardAndMenuPlayAndTheRecordingReplaysTheSame) {
    const Picture level_two = HeadlessShot("0 command 40004\n1 shot\n");
    const pid_t game = x_.Launch(
        {VELKOR2_PROGRAM, "--record", Path("played.replay"), "--trace", Path("live.jsonl")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);

    Type({"alt+n", "2"});
    EXPECT_TRUE(GrabWhenEqual(window, level_two) == level_two)
        << "the level caption did not change";

    Type({"Return"});
    EXPECT_FALSE(ShowsBanner(GrabWhen(window, 1, [](const Picture& picture) {
        return !ShowsBanner(picture);
    }))) << "the run did not start";
    ASSERT_TRUE(x_.Xdotool("keydown Up"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(x_.Xdotool("keyup Up"));
    Type({"Left", "z", "x"});

    // Another application, over the game, takes the focus; it goes away while the game is
    // inactive, uncovering it, and then the game gets the focus back.
    const pid_t other =
        x_.Launch({"env", "LC_ALL=C", "xmessage", "-geometry", "+200+300", "other"});
    std::string other_window;
    for (int attempt = 0; attempt < 100 && other_window.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other_window = x_.Output("search --onlyvisible --name '^xmessage$'");
    }
    ASSERT_FALSE(other_window.empty()) << "xmessage did not appear";
    ASSERT_TRUE(x_.Xdotool("keydown Right"));  // held as the focus goes
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(x_.Xdotool("windowfocus --sync " + other_window));
    ASSERT_TRUE(x_.Xdotool("keyup Right"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(other, SIGTERM);
    WaitForExit(other, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Focus(window);
    Type({"Right"});

    Type({"alt+f", "s"});
    ASSERT_EQ(WaitForExit(game, 10), 0);

    ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                          "--trace", Path("replayed.jsonl")}),
              0);
    const std::string recording = FileText(Path("played.replay"));
    const std::size_t released = recording.find(" keyup 39\n");
    EXPECT_LT(released, recording.find(" activate 0\n"))
        << "a key held as the focus left stays held:\n"
        << recording;
    const std::string live = FileText(Path("live.jsonl"));
    EXPECT_NE(live.find("\"speed_divisor\":2"), std::string::npos);
    EXPECT_NE(live.find("\"ev\":\"key\",\"w\":38"), std::string::npos);
    EXPECT_NE(live.find("{\"ev\":\"activate\",\"w\":0,"), std::string::npos);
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
    Type({"F10", "Down", "Down", "Return"});
    ASSERT_EQ(WaitForExit(game, 10), 0);
    const std::string trace = FileText(Path("live.jsonl"));
    EXPECT_NE(trace.find("{\"ev\":\"command\",\"w\":40005,\"t\":0,"), std::string::npos)
        << trace.substr(0, 400);
    EXPECT_NE(trace.find("{\"ev\":\"command\",\"w\":40001,"), std::string::npos);
}

TEST_F(DesktopWindowTest, FocusedAfterAReplayThatLeftTheGameInactiveTheGameRuns) {
    // Focus given during the replay or after it, the game must take it once the replay ends.
    WriteText(Path("inactive.replay"), "velkor2-replay 1\n30 activate 0\n");
    const pid_t game = x_.Launch({VELKOR2_PROGRAM, "--replay", Path("inactive.replay"), "--record",
                                  Path("played.replay"), "--trace", Path("live.jsonl")});
    const unsigned long window = x_.FindGameWindow();
    ASSERT_NE(window, 0u);
    Focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Type({"Return"});
    EXPECT_FALSE(ShowsBanner(
        GrabWhen(window, 1, [](const Picture& picture) { return !ShowsBanner(picture); })));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Type({"F10", "Down", "Down", "Return"});
    ASSERT_EQ(WaitForExit(game, 10), 0);

    const std::string live = FileText(Path("live.jsonl"));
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
    Type({"Return", "alt+n"});  // the menu left open must not hold the end
    kill(game, SIGINT);
    ASSERT_EQ(WaitForExit(game, 10), 0);
    const std::string recording = FileText(Path("played.replay"));
    EXPECT_NE(recording.find(" keydown 13\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.substr(recording.size() - 6), "close\n") << recording;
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
    EXPECT_EQ(WaitForExit(game, 10), 1);
}

TEST(DesktopWithoutDisplay, SaysSoInOneLineAndExitsWithOne) {
    setenv("LSAN_OPTIONS", "suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
    std::string errors;
    EXPECT_EQ(RunCommand({VELKOR2_PROGRAM}, "", &errors), 1);
    EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
