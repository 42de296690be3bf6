// The recorder and the trace writer on files of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/platform_calls.h"
#include "replay/json_trace.h"
#include "replay/recorder.h"
#include "tests/support/case_name.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_folder.h"

namespace {

// The recording is judged by loading it again with LoadReplay rather than by its text, so writer
// and reader must agree on the format.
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
    // The loop below indexes four events, so a wrong count has to end the test here.
    ASSERT_EQ(replay.events.size(), 4u);
    // The tick 5000000000 comes back as 2147483647, the same as the event before it. The reader
    // takes equal ticks and refuses only a smaller one, so the clamped recording still loads.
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
    // The program and the host are named before the first event, and their notes stand between the
    // header and that event in the expected text.
    recorder.NameProgram("1.2.3");
    recorder.DescribeHost("gtk", 60);
    recorder.Add(0, {InputKind::Command, 40004});
    recorder.AddLive(3, {InputKind::KeyDown, 0x0D}, 5000);
    recorder.AddLive(3, {InputKind::KeyUp, 0x0D}, 5004);  // the tick has its time already
    recorder.AddLive(63, {InputKind::KeyDown, 0x26}, 6001);
    ASSERT_TRUE(recorder.Finish(&error)) << error;

    // The live times count from the first live input: 5000 becomes 0 and 6001 becomes 1001. The
    // key up at 5004 shares tick 3, so it adds no second note, and the command given to Add has
    // none. Arguments given in hexadecimal are written in decimal, 0x26 as 38.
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
    // Formatting what was loaded must give the same bytes, so each note has to return to its
    // place, a live note just ahead of its tick's events.
    EXPECT_EQ(FormatReplay(replay), FileText(path));
}

TEST(JsonTraceTest, WritesTheTracedMessagesWithTheStateItWasHanded) {
    ScratchFolder folder("trace-writer");
    const std::string path = folder.path + "/trace.jsonl";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, "trace", &error)) << error;
    GameState state;
    JsonTrace trace(&file, state);
    // Write returns true for a message it leaves out too, so its result does not tell whether a
    // line was written.
    EXPECT_TRUE(trace.Write({WM_KEYUP, 0x25, false, 3, 2}));  // not in the trace
    // The state changes after the trace was built and the new value is expected in the text, so
    // the trace reads the caller's object at each write. That object must outlive it.
    state.ball_x = 77;
    EXPECT_TRUE(trace.Write({WM_KEYDOWN, 0x25, false, 3, 2}));
    EXPECT_TRUE(trace.Write({WM_TIMER, 0, true, 4, 2}));
    ASSERT_TRUE(trace.Finish(&error)) << error;

    const std::string text = FileText(path);
    // Searching backwards from position 0 can match only at the very start, so the key down is the
    // first line and the key up left nothing before it.
    EXPECT_EQ(text.rfind("{\"ev\":\"key\",\"w\":37,\"t\":3,\"p\":2,", 0), 0u) << text;
    EXPECT_NE(text.find("\"ball_x\":77,"), std::string::npos);
    EXPECT_NE(text.find("\n{\"ev\":\"tick\",\"w\":0,\"t\":4,\"p\":2,"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

}  // namespace
