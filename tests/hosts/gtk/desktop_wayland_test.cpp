// The window on GDK's Wayland backend, under a private sway without a screen: driven with wtype,
// seen with grim.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/hosts/gtk/wayland_session.h"
#include "tests/hosts/gtk/x_session.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

bool ShowsBanner(const Picture& picture) {
    constexpr std::uint32_t BANNER_YELLOW = 0xFFFF00;  // only the start banner has it
    return std::find(picture.pixels.begin(), picture.pixels.end(), BANNER_YELLOW) !=
           picture.pixels.end();
}

// Where `part` shows in `whole`, pixel for pixel; false when nowhere.
bool Find(const Picture& whole, const Picture& part, int* left, int* top) {
    for (int y = 0; y + part.height <= whole.height; ++y) {
        for (int x = 0; x + part.width <= whole.width; ++x) {
            bool same = true;
            for (int row = 0; same && row < part.height; ++row) {
                same = std::equal(&part.pixels[std::size_t(row) * part.width],
                                  &part.pixels[std::size_t(row + 1) * part.width],
                                  &whole.pixels[std::size_t(y + row) * whole.width + x]);
            }
            if (same) {
                *left = x;
                *top = y;
                return true;
            }
        }
    }
    return false;
}

class DesktopWaylandTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"sway", "wtype", "grim", "swaymsg"}) {
            if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()))
                GTEST_SKIP() << tool << " is not installed, so the window cannot be tested on "
                             << "Wayland";
        }
        std::string error;
        if (!wayland_.Start(&error))
            GTEST_SKIP() << "sway cannot start here (" << error << "), so the window cannot be "
                         << "tested on Wayland";
        setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
        ASSERT_FALSE(folder_.empty());
        // Its settings and records stay in the scratch folder.
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        for (const char* folder : {"config", "config/velkor2"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0) << folder;
        std::ofstream(Path("config/velkor2/settings.ini")) << "[window]\nscale=1\n";
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    Picture HeadlessShot(const std::string& events) {
        return ::HeadlessShot(VELKOR2_PROGRAM, folder_, events);
    }

    // The game recording and tracing, its standard error in a file; false when its first frame
    // never showed on the output, else where the picture stands.
    bool StartGame(pid_t* game, const Picture& first_frame) {
        *game = wayland_.Launch({"sh", "-c", "exec \"$0\" \"$@\" 2>'" + Path("err") + "'",
                                 VELKOR2_PROGRAM, "--record", Path("played.replay"), "--trace",
                                 Path("live.jsonl")});
        return WaitUntil([&] { return Find(wayland_.Screen(), first_frame, &left_, &top_); });
    }

    Picture Shown(const Picture& screen, const Picture& like) const {
        return screen.Crop(left_, top_, like.width, like.height);
    }

    // Return has reached the game once the start banner is gone.
    bool Starts(const Picture& first_frame) {
        return wayland_.Wtype({"-k", "Return"}) && WaitUntil([&] {
                   const Picture shown = Shown(wayland_.Screen(), first_frame);
                   return !shown.pixels.empty() && !ShowsBanner(shown);
               });
    }

    // The recording replays headless to what the live game traced, up to its last event.
    void ExpectReplaysToTheLiveTrace() {
        std::string errors;
        ASSERT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                              "--trace", Path("replayed.jsonl")},
                             "", &errors),
                  0)
            << errors;
        const std::string replayed = FileText(Path("replayed.jsonl"));
        EXPECT_NE(replayed.find("\"game_started\":1"), std::string::npos);
        EXPECT_TRUE(FileText(Path("live.jsonl")).starts_with(replayed));
    }

    WaylandSession wayland_;
    ScratchFolder scratch_{"wayland-game"};
    const std::string folder_ = scratch_.path;
    int left_ = 0;
    int top_ = 0;
};

TEST_F(DesktopWaylandTest, ShowsTheFirstFrameAndPlaysFromTheKeyboardAndTheMenu) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    pid_t game = 0;
    ASSERT_TRUE(StartGame(&game, first_frame)) << "the first frame never showed";
    ASSERT_TRUE(Starts(first_frame)) << "Return did not start the run";
    ASSERT_TRUE(wayland_.Wtype({"-P", "Up", "-s", "300", "-p", "Up"}));

    // One wtype for the menu's keys: each new one is a keyboard of its own, whose keys an open
    // menu does not take.
    ASSERT_TRUE(wayland_.Wtype({"-k", "F10", "-k", "s"}));
    EXPECT_EQ(WaitForExit(game), 0);
    EXPECT_EQ(FileText(Path("err")), "");

    const std::string recording = FileText(Path("played.replay"));
    for (const char* heard : {" keydown 13\n", " keydown 38\n", " keyup 38\n", " command 40001\n"})
        EXPECT_NE(recording.find(heard), std::string::npos) << heard << recording;
    // F10 and S were the menu's alone.
    for (const char* kept : {" keydown 121\n", " keydown 83\n"})
        EXPECT_EQ(recording.find(kept), std::string::npos) << kept << recording;
    ExpectReplaysToTheLiveTrace();
}

TEST_F(DesktopWaylandTest, TheCompositorGoingAwayKeepsTheRecordingAndSaysSo) {
    const Picture first_frame = HeadlessShot("0 shot\n");
    pid_t game = 0;
    ASSERT_TRUE(StartGame(&game, first_frame)) << "the first frame never showed";
    ASSERT_TRUE(Starts(first_frame)) << "Return did not start the run";
    const std::string display = wayland_.DisplayName();
    wayland_.Stop();
    EXPECT_EQ(WaitForExit(game), 1);
    EXPECT_EQ(FileText(Path("err")), "velkor2: lost the display " + display + "\n");
    EXPECT_NE(FileText(Path("played.replay")).find(" keydown 13\n"), std::string::npos);
    ExpectReplaysToTheLiveTrace();
}

}  // namespace
