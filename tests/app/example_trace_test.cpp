// The worked examples through the game itself: the real WinMain, window layer, headless host and
// trace writer in this process, each example's trace compared line by line with its expected one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "cli/output_file.h"
#include "game/game_state.h"
#include "hosts/headless/headless_host.h"
#include "replay/json_trace.h"
#include "replay/replay_file.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"
#include "winapi/window_layer.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline, so a newline at the end of the file adds no empty last line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ExampleTraceTest : public testing::TestWithParam<const char*> {};

TEST_P(ExampleTraceTest, StateMatchesEveryLine) {
    const std::string examples = GAME_EXAMPLES_DIR;
    const std::vector<std::string> expected =
        Lines(FileText(examples + "/" + GetParam() + ".trace.jsonl"));
    // An empty expected trace would leave the loop below nothing to compare.
    ASSERT_FALSE(expected.empty());
    Replay replay;
    std::string error;
    ASSERT_TRUE(LoadReplay(examples + "/" + GetParam() + ".replay", &replay, &error)) << error;

    ScratchFolder folder("example-trace");
    const std::string trace_path = folder.path + "/trace.jsonl";
    ResetWindowLayer();
    // The game is a global that outlives a test, so the example run before this one in the same
    // process would otherwise leave its state here.
    game = GameState{};
    OutputFile trace;
    ASSERT_TRUE(trace.Open(trace_path, "trace", &error)) << error;
    JsonTrace trace_writer(&trace, game);
    HeadlessHost host(replay, &trace_writer, "");
    SetHost(&host);
    // WinMain takes a writable char*, which a string literal cannot be passed as.
    char no_arguments[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, no_arguments, SW_SHOWDEFAULT), 0);
    SetHost(nullptr);
    ResetWindowLayer();
    // The trace is read back only once Finish has succeeded.
    ASSERT_TRUE(host.Finish(&error)) << error;

    const std::vector<std::string> actual = Lines(FileText(trace_path));
    // Stops at the first line that differs, as the later ones would mostly differ in its wake. The
    // sizes are compared afterwards, since a trace that ends early or runs on passes this loop.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "trace line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTraceTest,
                         testing::Values("crash-left-wall", "start-and-climb"),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores but no hyphens:
                             // crash-left-wall becomes crash_left_wall.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
