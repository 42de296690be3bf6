// Every way a game in the window can end keeps what it recorded: each stop signal, the display
// going away, a trace that cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "tests/hosts/gtk/x_session.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

bool ShowsBanner(const Picture& picture) {
    constexpr std::uint32_t BANNER_YELLOW = 0xFFFF00;  // only the start banner has it
    return std::find(picture.pixels.begin(), picture.pixels.end(), BANNER_YELLOW) !=
           picture.pixels.end();
}

class DesktopEndingsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested";
        }
        // Sanitized, quiet about the suppressions, so that standard error holds only ours.
        setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" VELKOR2_LEAK_SUPPRESSIONS, 0);
        std::string error;
        ASSERT_TRUE(x_.Start(&error)) << error;
        ASSERT_FALSE(folder_.empty());
        // The window remembers its settings and records: in the scratch folder, never the user's
        // own.
        setenv("XDG_CONFIG_HOME", Path(".config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path(".local/share").c_str(), 1);
    }

    void TearDown() override { x_.Stop(); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // The game, its standard error sent to a file.
    pid_t LaunchGame(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {
            "sh", "-c", "exec \"$0\" \"$@\" 2>'" + Path("err") + "'", VELKOR2_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return x_.Launch(command);
    }

    // Started once its window shows, with Enter typed so that the recording holds a key.
    pid_t StartGame(const std::vector<std::string>& arguments) {
        const pid_t game = LaunchGame(arguments);
        const unsigned long window = x_.FindGameWindow();
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(x_.Xdotool("windowfocus --sync " + std::to_string(window)));
        EXPECT_TRUE(x_.Xdotool("key Return"));
        // Enter has reached the game once the start banner is gone.
        EXPECT_TRUE(WaitUntil([&] {
            const Picture shown = x_.Grab(window);
            return !shown.pixels.empty() && !ShowsBanner(shown);
        })) << "Enter did not start the game";
        return game;
    }

    // The recording holds the key and is a replay whose trace is what the live game traced,
    // up to the recording's last event.
    void ExpectKeptAndValid(const std::string& what) {
        const std::string recording = FileText(Path("played.replay"));
        EXPECT_NE(recording.find(" keydown 13\n"), std::string::npos) << what << recording;
        std::string errors;
        EXPECT_EQ(RunCommand({VELKOR2_PROGRAM, "--headless", "--replay", Path("played.replay"),
                              "--trace", Path("replayed.jsonl")},
                             "", &errors),
                  0)
            << what << errors;
        const std::string replayed = FileText(Path("replayed.jsonl"));
        EXPECT_NE(replayed.find("\"game_started\":1"), std::string::npos) << what;
        EXPECT_TRUE(FileText(Path("live.jsonl")).starts_with(replayed)) << what;
    }

    XSession x_;
    ScratchFolder scratch_{"endings"};
    const std::string folder_ = scratch_.path;
};

TEST_F(DesktopEndingsTest, EachStopSignalClosesTheGameAsTheCloseBoxDoes) {
    for (const auto& [number, name] :
         {std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGQUIT, "SIGQUIT"}, std::pair{SIGTERM, "SIGTERM"},
          std::pair{SIGUSR1, "SIGUSR1"}}) {
        const pid_t game =
            StartGame({"--record", Path("played.replay"), "--trace", Path("live.jsonl")});
        kill(game, number);
        EXPECT_EQ(WaitForExit(game), 0) << name;
        EXPECT_EQ(FileText(Path("err")), "") << name;
        const std::string recording = FileText(Path("played.replay"));
        EXPECT_TRUE(recording.ends_with(" close\n")) << name << recording;
        ExpectKeptAndValid(name);
        EXPECT_EQ(VisibleEntries(folder_),
                  (std::set<std::string>{"err", "live.jsonl", "played.replay", "replayed.jsonl"}))
            << name;
        for (const char* file : {"err", "live.jsonl", "played.replay", "replayed.jsonl"})
            unlink(Path(file).c_str());
    }
}

TEST_F(DesktopEndingsTest, TheDisplayGoingAwayKeepsTheRecordingAndSaysSo) {
    const pid_t game =
        StartGame({"--record", Path("played.replay"), "--trace", Path("live.jsonl")});
    const std::string display = x_.DisplayName();
    x_.Stop();
    EXPECT_EQ(WaitForExit(game), 1);
    EXPECT_EQ(FileText(Path("err")), "velkor2: lost the display " + display + "\n");
    ExpectKeptAndValid("display lost");
    EXPECT_EQ(VisibleEntries(folder_),
              (std::set<std::string>{"err", "live.jsonl", "played.replay", "replayed.jsonl"}));
}

TEST_F(DesktopEndingsTest, ATraceThatCannotBeWrittenEndsTheGameAtOnce) {
    // The device takes the open and refuses the bytes, as a full disk would; nothing closes the
    // window but the failure.
    const pid_t game =
        x_.Launch({"sh", "-c", "exec \"$0\" \"$@\" 2>'" + Path("err") + "'", VELKOR2_PROGRAM,
                   "--record", Path("played.replay"), "--trace", "/dev/full"});
    EXPECT_EQ(WaitForExit(game), 1);
    EXPECT_EQ(FileText(Path("err")),
              "velkor2: cannot write trace /dev/full: No space left on device\n");
    const std::string recording = FileText(Path("played.replay"));
    EXPECT_TRUE(recording.ends_with(" close\n")) << recording;
}

bool IsFull(const std::string& device) {
    const int file = open(device.c_str(), O_WRONLY);
    const bool full = file >= 0 && write(file, "x", 1) < 0 && errno == ENOSPC;
    if (file >= 0) close(file);
    return full;
}

TEST_F(DesktopEndingsTest, EveryFailedOutputIsToldAndAWholeOneKept) {
    struct Ending {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;
        std::set<std::string> left;
        bool stopped;  // by a signal once it shows; else the failure ends it at once
    };
    const std::string full = ": No space left on device";
    // A second full device, under a name of its own.
    if (mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 || !IsFull(Path("full")))
        GTEST_SKIP() << "no device can be made here; each output fails alone elsewhere";
    const Ending endings[] = {
        {"both on a full disk",
         {"--record", Path("full"), "--trace", "/dev/full"},
         "velkor2: cannot write recording " + Path("full") + full +
             "; cannot write trace /dev/full" + full + "\n",
         {"err", "full"},
         false},
        {"only the recording on a full disk",
         {"--record", "/dev/full", "--trace", Path("live.jsonl")},
         "velkor2: cannot write recording /dev/full" + full + "\n",
         {"err", "full", "live.jsonl"},
         true},
    };
    for (const Ending& ending : endings) {
        const pid_t game =
            ending.stopped ? StartGame(ending.arguments) : LaunchGame(ending.arguments);
        if (ending.stopped) kill(game, SIGTERM);
        EXPECT_EQ(WaitForExit(game), 1) << ending.what;
        EXPECT_EQ(FileText(Path("err")), ending.error) << ending.what;
        EXPECT_EQ(VisibleEntries(folder_), ending.left) << ending.what;
        if (ending.left.contains("live.jsonl")) {
            EXPECT_NE(FileText(Path("live.jsonl")).find("\"game_started\":1"), std::string::npos)
                << ending.what;
        }
        for (const char* file : {"err", "live.jsonl"})
            unlink(Path(file).c_str());
    }
}

TEST_F(DesktopEndingsTest, AnotherClientDestroyingTheWindowClosesTheGame) {
    // GLib's own allocator would hide a use of what GTK freed from the sanitizers.
    setenv("G_SLICE", "always-malloc", 1);
    const pid_t game =
        StartGame({"--record", Path("played.replay"), "--trace", Path("live.jsonl")});
    EXPECT_TRUE(x_.Xdotool("windowclose " + std::to_string(x_.FindGameWindow())));
    EXPECT_EQ(WaitForExit(game), 0);
    EXPECT_EQ(FileText(Path("err")), "");
    ExpectKeptAndValid("window destroyed");
    EXPECT_TRUE(FileText(Path("played.replay")).ends_with(" close\n"));
}

}  // namespace
