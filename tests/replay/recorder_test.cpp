// The recorder and the trace writer on files of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/platform_calls.h"
#include "replay/recorder.h"
#include "replay/trace_writer.h"
#include "tests/support/case_name.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(RecorderTest, WritesAReplayThatReadsBackWithTicksClampedToTheFileRange) {
    ScratchFolder folder("recorder");
    const std::string path = folder.path + "/game.replay";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, "recording", &error)) << error;
    Recorder recorder(&file);
    recorder.Add(0, {InputKind::KeyDown, 0x0D});
    recorder.Add(7, {InputKind::Command, 40002});
    recorder.Add(2147483647, {InputKind::Activate, 0});
    recorder.Add(5000000000, {InputKind::Close, 0});  // past the largest TICK a file holds
    ASSERT_TRUE(recorder.Finish(&error)) << error;

    Replay replay;
    ASSERT_TRUE(LoadReplay(path, &replay, &error)) << error;
    ASSERT_EQ(replay.events.size(), 4u);
    const std::uint32_t ticks[] = {0, 7, 2147483647, 2147483647};
    const InputKind kinds[] = {InputKind::KeyDown, InputKind::Command, InputKind::Activate,
                               InputKind::Close};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(replay.events[i].tick, ticks[i]) << i;
        EXPECT_EQ(replay.events[i].event.kind, kinds[i]) << i;
    }
    EXPECT_EQ(replay.events[1].event.argument, 40002u);
}

// Comment lines say how the recording was made, so any build still reads it as it always did;
// the times are of the ticks with live input, the first input at 0.
TEST(RecorderTest, WritesHowItWasMadeAsCommentsThatReadBack) {
    ScratchFolder folder("recorder-notes");
    const std::string path = folder.path + "/game.replay";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, "recording", &error)) << error;
    Recorder recorder(&file);
    recorder.NameProgram("1.2.3");
    recorder.DescribeHost("gtk", 60);
    recorder.Add(0, {InputKind::Command, 40004});
    recorder.AddLive(3, {InputKind::KeyDown, 0x0D}, 5000);
    recorder.AddLive(3, {InputKind::KeyUp, 0x0D}, 5004);  // the tick has its time already
    recorder.AddLive(63, {InputKind::KeyDown, 0x26}, 6001);
    ASSERT_TRUE(recorder.Finish(&error)) << error;

    EXPECT_EQ(FileText(path),
              "velkor2-replay 1\n# program velkor2 1.2.3\n# host gtk\n# speed 60\n"
              "0 command 40004\n# live 3 0\n3 keydown 13\n3 keyup 13\n# live 63 1001\n"
              "63 keydown 38\n");
    Replay replay;
    ASSERT_TRUE(LoadReplay(path, &replay, &error)) << error;
    EXPECT_EQ(replay.events.size(), 4u);
    EXPECT_EQ(replay.notes.program, "velkor2 1.2.3");
    EXPECT_EQ(replay.notes.host, "gtk");
    EXPECT_EQ(replay.notes.speed, 60);
    ASSERT_EQ(replay.notes.live_times.size(), 2u);
    EXPECT_EQ(replay.notes.live_times[1].tick, 63u);
    EXPECT_EQ(replay.notes.live_times[1].milliseconds, 1001u);
    EXPECT_EQ(FormatReplay(replay), FileText(path));
}

// The recording goes to its file as it grows, a tick's events held back until its live time
// is known; the file must still be what the whole recording formats to, and so must the text
// that the page keeps instead of a file.
struct EventRun {
    std::int64_t tick;
    int events;
    bool live;
};
struct StreamingCase {
    const char* name;
    std::vector<EventRun> runs;
};

class RecorderStreamingTest : public ::testing::TestWithParam<StreamingCase> {};

TEST_P(RecorderStreamingTest, WritesWhatTheWholeRecordingFormatsTo) {
    ScratchFolder folder("recorder-streaming");
    const std::string path = folder.path + "/game.replay";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, "recording", &error)) << error;
    Recorder to_file(&file);
    Recorder as_text(nullptr);
    Replay whole;
    whole.notes.program = "velkor2 1.0";
    whole.notes.host = "gtk";
    whole.notes.speed = 60;
    for (Recorder* recorder : {&to_file, &as_text}) {
        recorder->NameProgram("1.0");
        recorder->DescribeHost("gtk", 60);
    }
    std::int64_t clock = 1000;
    for (const EventRun& run : GetParam().runs) {
        for (int i = 0; i < run.events; ++i) {
            const InputEvent event{InputKind::Command, static_cast<std::uint32_t>(i)};
            // A file holds ticks up to 2^31 - 1; later ones are written as that.
            const auto tick =
                static_cast<std::uint32_t>(std::min<std::int64_t>(run.tick, 2147483647));
            whole.events.push_back({tick, event});
            if (!run.live) {
                to_file.Add(run.tick, event);
                as_text.Add(run.tick, event);
                continue;
            }
            clock += 3;
            to_file.AddLive(run.tick, event, clock);
            as_text.AddLive(run.tick, event, clock);
            std::vector<LiveTime>& times = whole.notes.live_times;
            if (times.empty() || times.back().tick != tick)
                times.push_back({tick, static_cast<std::uint32_t>(clock - 1003)});
        }
    }
    const std::string expected = FormatReplay(whole);
    EXPECT_EQ(as_text.Text(), expected);
    ASSERT_TRUE(to_file.Finish(&error)) << error;
    EXPECT_EQ(FileText(path), expected);
}

// 20,000 lines are several pieces of the file.
const StreamingCase STREAMING_CASES[] = {
    {"nothing recorded", {}},
    {"replayed events only", {{0, 20000, false}, {5, 3, false}}},
    {"live input after many replayed events of its tick",
     {{0, 3, false}, {4, 20000, false}, {4, 2, true}, {9, 1, false}}},
    {"replayed events after the live time of their tick", {{2, 1, true}, {2, 20000, false}}},
    {"live input on many ticks", {{0, 1, true}, {1, 2, true}, {1, 1, false}, {2, 1, true}}},
    {"live input past the last tick a file holds", {{2147483647, 2, false}, {5000000000, 1, true}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RecorderStreamingTest, ::testing::ValuesIn(STREAMING_CASES),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(TraceWriterTest, WritesTheTracedMessagesWithTheStateItWasHanded) {
    ScratchFolder folder("trace-writer");
    const std::string path = folder.path + "/trace.jsonl";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, "trace", &error)) << error;
    GameState state;
    TraceWriter trace(&file, state);
    EXPECT_TRUE(trace.Write({WM_KEYUP, 0x25, false, 3, 2}));  // not in the trace
    state.ball_x = 77;
    EXPECT_TRUE(trace.Write({WM_KEYDOWN, 0x25, false, 3, 2}));
    EXPECT_TRUE(trace.Write({WM_TIMER, 0, true, 4, 2}));
    ASSERT_TRUE(trace.Finish(&error)) << error;

    const std::string text = FileText(path);
    EXPECT_EQ(text.rfind("{\"ev\":\"key\",\"w\":37,\"t\":3,\"p\":2,", 0), 0u) << text;
    EXPECT_NE(text.find("\"ball_x\":77,"), std::string::npos);
    EXPECT_NE(text.find("\n{\"ev\":\"tick\",\"w\":0,\"t\":4,\"p\":2,"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

}  // namespace
