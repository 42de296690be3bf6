/*
 * Checks the replay text format from both sides: which bytes are refused and with what exact
 * message, and which are accepted and what events and notes they give. The refused inputs are
 * mostly rows of one table, run one by one through a parameterized test, while limits, accepted
 * forms and unreadable files have tests of their own. ParseReplay does the reading in nearly all
 * of them, FormatReplay is checked by parsing its output again, and LoadReplay is used for the
 * errors of the file system. The tests share only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "replay/replay_file.h"
#include "tests/support/case_name.h"

namespace {

// One input and the error it must give. Both are plain pointers, so they must point at literals; a
// string joined from the header constant would be gone before the test ran.
struct BadFile {
    const char* bytes;
    const char* error;  // the whole one-line message for the file "r.replay"
};

// gtest finds this by its name and the argument's type and uses it to show a row. Without it a
// failure would list the raw bytes of the two pointers.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.error;
}

// Carries no state of its own; it only ties the rows to the test body.
class BadReplayTest : public testing::TestWithParam<BadFile> {};

TEST_P(BadReplayTest, NamesTheFirstBadLineAndWhy) {
    // The length is found by the terminating null, so a row cannot hold a null byte in its input.
    std::string bytes = GetParam().bytes;
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(bytes, "r.replay", &replay, &error));
    // The whole message is compared, so a change of wording, quoting or line number in the parser
    // has to be made in the rows as well.
    EXPECT_EQ(error, GetParam().error);
}

// Begins the inputs that are built as std::string; the rows of the table spell the header out.
const std::string H = "velkor2-replay 1\n";

// Range rows sit one past the limit, as 256 for a key, and the 23-digit argument is too big for 64
// bits, so it must be refused and not wrap round. The UTF-8 rows are a cut sequence, an overlong
// form, a surrogate, a code point above U+10FFFF and a byte that no sequence has. The literal
// after \x0B is split because the c of close would be read as another hex digit. The last row
// shows a quoted field cut after 32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadReplayTest,
    testing::Values(
        BadFile{"", "r.replay:1: empty file; the first line must be \"velkor2-replay 1\""},
        BadFile{"velkor2-replay 2\n",
                "r.replay:1: the first line must be exactly \"velkor2-replay 1\""},
        BadFile{"velkor2-replay 1 \n",
                "r.replay:1: the first line must be exactly \"velkor2-replay 1\""},
        BadFile{" velkor2-replay 1\n",
                "r.replay:1: the first line must be exactly \"velkor2-replay 1\""},
        BadFile{"\xEF\xBB\xBFvelkor2-replay 1\n",
                "r.replay:1: the first line must be exactly \"velkor2-replay 1\""},
        BadFile{"# comment\nvelkor2-replay 1\n",
                "r.replay:1: the first line must be exactly \"velkor2-replay 1\""},
        BadFile{"velkor2-replay 1\n0 jump\n", "r.replay:2: unknown event \"jump\""},
        BadFile{"velkor2-replay 1\n0 KeyDown 13\n", "r.replay:2: unknown event \"KeyDown\""},
        BadFile{"velkor2-replay 1\n\n# ok\n5\n", "r.replay:4: missing event after TICK 5"},
        BadFile{"velkor2-replay 1\n0 keydown\n", "r.replay:2: keydown needs an argument"},
        BadFile{"velkor2-replay 1\n0 activate\n", "r.replay:2: activate needs an argument"},
        BadFile{"velkor2-replay 1\n0 keydown 13 14\n",
                "r.replay:2: extra field \"14\" after keydown and its argument"},
        BadFile{"velkor2-replay 1\n0 close now\n", "r.replay:2: extra field \"now\" after close"},
        BadFile{"velkor2-replay 1\n0 close # bye\n", "r.replay:2: extra field \"#\" after close"},
        BadFile{"velkor2-replay 1\n0 keydown 256\n",
                "r.replay:2: key code \"256\" is out of range 0..255"},
        BadFile{"velkor2-replay 1\n0 keyup 0x100\n",
                "r.replay:2: key code \"0x100\" is out of range 0..255"},
        BadFile{"velkor2-replay 1\n0 command 4294967296\n",
                "r.replay:2: wParam \"4294967296\" is out of range 0..4294967295"},
        BadFile{"velkor2-replay 1\n0 activate 0x1FFFFFFFF\n",
                "r.replay:2: wParam \"0x1FFFFFFFF\" is out of range 0..4294967295"},
        BadFile{"velkor2-replay 1\n0 command 99999999999999999999999\n",
                "r.replay:2: wParam \"99999999999999999999999\" is out of range 0..4294967295"},
        BadFile{"velkor2-replay 1\n0 keydown -1\n",
                "r.replay:2: argument \"-1\" has a sign; signs are not allowed"},
        BadFile{"velkor2-replay 1\n0 keydown +1\n",
                "r.replay:2: argument \"+1\" has a sign; signs are not allowed"},
        BadFile{"velkor2-replay 1\n0 keydown 0x\n",
                "r.replay:2: argument \"0x\" is not a decimal or 0x hexadecimal number"},
        BadFile{"velkor2-replay 1\n0 keydown 0x1G\n",
                "r.replay:2: argument \"0x1G\" is not a decimal or 0x hexadecimal number"},
        BadFile{"velkor2-replay 1\n0 keydown 1e3\n",
                "r.replay:2: argument \"1e3\" is not a decimal or 0x hexadecimal number"},
        BadFile{"velkor2-replay 1\n0 keydown x0D\n",
                "r.replay:2: argument \"x0D\" is not a decimal or 0x hexadecimal number"},
        BadFile{"velkor2-replay 1\n+1 close\n",
                "r.replay:2: TICK \"+1\" has a sign; signs are not allowed"},
        BadFile{"velkor2-replay 1\n-1 close\n",
                "r.replay:2: TICK \"-1\" has a sign; signs are not allowed"},
        BadFile{"velkor2-replay 1\n0x10 close\n", "r.replay:2: TICK \"0x10\" must be decimal"},
        BadFile{"velkor2-replay 1\n1.5 close\n",
                "r.replay:2: TICK \"1.5\" is not a decimal number"},
        BadFile{"velkor2-replay 1\nclose\n", "r.replay:2: TICK \"close\" is not a decimal number"},
        BadFile{"velkor2-replay 1\n2147483648 close\n",
                "r.replay:2: TICK \"2147483648\" is out of range 0..2147483647"},
        BadFile{"velkor2-replay 1\n5 close\n4 close\n",
                "r.replay:3: TICK 4 is smaller than the TICK 5 before it"},
        BadFile{"velkor2-replay 1\n0 close\r\r\n",
                "r.replay:2: a CR that is not part of a CRLF line ending"},
        BadFile{"velkor2-replay 1\n0 cl\rose\n",
                "r.replay:2: a CR that is not part of a CRLF line ending"},
        BadFile{"velkor2-replay 1\n0 close\r",
                "r.replay:2: a CR that is not part of a CRLF line ending"},
        BadFile{"velkor2-replay 1\r", "r.replay:1: a CR that is not part of a CRLF line ending"},
        BadFile{"velkor2-replay 1\n# caf\xC3\n", "r.replay:2: bytes that are not UTF-8"},
        BadFile{"velkor2-replay 1\n# \xC0\xAF overlong\n", "r.replay:2: bytes that are not UTF-8"},
        BadFile{"velkor2-replay 1\n# \xED\xA0\x80 surrogate\n",
                "r.replay:2: bytes that are not UTF-8"},
        BadFile{"velkor2-replay 1\n# \xF4\x90\x80\x80 too high\n",
                "r.replay:2: bytes that are not UTF-8"},
        BadFile{"velkor2-replay 1\n# \xFF\n", "r.replay:2: bytes that are not UTF-8"},
        BadFile{"velkor2-replay 1\n0\x0B"
                "close\n",
                "r.replay:2: TICK \"0\\x0Bclose\" is not a decimal number"},
        BadFile{"velkor2-replay 1\n0 \"quoted\\event\"\n",
                "r.replay:2: unknown event \"\\\"quoted\\\\event\\\"\""},
        BadFile{"velkor2-replay 1\n0 abcdefghijklmnopqrstuvwxyz0123456789\n",
                "r.replay:2: unknown event \"abcdefghijklmnopqrstuvwxyz012345...\""}),
    [](const auto& info) {
        // The first 9 characters, "r.replay:", are the same in each row and are dropped, so a name
        // goes on from "line " with the line number. The index is passed along because several
        // rows expect the same message and gtest needs distinct names.
        return RowName(info.index, "line " + std::string(info.param.error).substr(9));
    });

TEST(ReplayFile, LineLengthCountsBytesWithoutTheLineEnding) {
    std::string comment_4096 = "#" + std::string(4095, 'x');
    Replay replay;
    std::string error;
    // The comment is one # and 4095 more bytes, exactly 4096. The CR and LF after it do not count,
    // and the last line may end without a line ending.
    EXPECT_TRUE(ParseReplay(H + comment_4096 + "\r\n0 close", "r", &replay, &error)) << error;
    // One more byte makes 4097, which is refused even though the line is only a comment.
    EXPECT_FALSE(ParseReplay(H + comment_4096 + "x\n", "r", &replay, &error));
    EXPECT_EQ(error, "r:2: the line is longer than 4096 bytes");
    // A long field is cut at a character boundary in the message, never inside one.
    std::string long_name = "0 " + std::string(31, 'a') + "\xC3\xA9" + "b";
    // The field is 31 letters, a two-byte character and a b, 34 bytes in all. The cut at 32 would
    // fall inside the two-byte character, so the quote stops after 31.
    EXPECT_FALSE(ParseReplay(H + long_name, "r", &replay, &error));
    EXPECT_EQ(error, "r:2: unknown event \"" + std::string(31, 'a') + "...\"");
}

TEST(ReplayFile, ReadsEveryFormOfAGoodLine) {
    // Blank lines and comments give no event. Fields may be set apart and surrounded by spaces or
    // tabs, LF and CRLF may be mixed, and the last line needs no ending. Leading zeros do not make
    // a number octal, so 007 is tick 7, and a long run of them is no overflow, since the value
    // counts and not the digits. The hexadecimal prefix and digits may be of either case.
    std::string bytes = H +
                        "\n"
                        " \t \n"
                        "  # a comment, caf\xC3\xA9 \xF0\x9F\x8E\xB2\n"
                        "0 keydown 0x0D\r\n"
                        "\t0\tkeyup\t13 \t\n"
                        "007 command 40001\n"
                        "7 activate 0XffffFFFF\n"
                        "7 activate 0000000000000000000001\n"
                        "8 expose\n"
                        "8 timer\n"
                        "9 shot\n"
                        "2147483647 keydown 255\n"
                        "2147483647 close";
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(bytes, "r", &replay, &error)) << error;
    struct Expected {
        std::uint32_t tick;
        InputKind kind;
        std::uint32_t argument;
    };
    // Events that take no argument must read as argument 0. Equal ticks keep the order of their
    // lines, as the three events at tick 7 show.
    const Expected expected[] = {
        {0, InputKind::KeyDown, 13},
        {0, InputKind::KeyUp, 13},
        {7, InputKind::Command, 40001},
        {7, InputKind::Activate, 0xFFFFFFFF},
        {7, InputKind::Activate, 1},
        {8, InputKind::Expose, 0},
        {8, InputKind::Timer, 0},
        {9, InputKind::Shot, 0},
        {2147483647, InputKind::KeyDown, 255},
        {2147483647, InputKind::Close, 0},
    };
    // A different count stops the test here; otherwise the loop could read past the end of the
    // expected array.
    ASSERT_EQ(replay.events.size(), std::size(expected));
    for (std::size_t i = 0; i < replay.events.size(); ++i) {
        EXPECT_EQ(replay.events[i].tick, expected[i].tick) << "event " << i;
        EXPECT_EQ(replay.events[i].event.kind, expected[i].kind) << "event " << i;
        EXPECT_EQ(replay.events[i].event.argument, expected[i].argument) << "event " << i;
    }
}

TEST(ReplayFile, HeaderAloneIsAnEmptyReplay) {
    // The header may end with the file, with LF or with CRLF. Each form gets a fresh replay, so no
    // result carries over to the next.
    for (const char* bytes : {"velkor2-replay 1", "velkor2-replay 1\n", "velkor2-replay 1\r\n"}) {
        Replay replay;
        std::string error;
        EXPECT_TRUE(ParseReplay(bytes, "r", &replay, &error)) << error;
        EXPECT_TRUE(replay.events.empty());
    }
}

TEST(ReplayFile, FormattedReplayReadsBackUnchanged) {
    Replay original;
    // The list holds each kind of event, repeated ticks at 3 and 9, and the largest tick and
    // argument, so a formatter that dropped, reordered or narrowed one of these would show.
    original.events = {{0, {InputKind::KeyDown, 0x0D}},  {3, {InputKind::KeyUp, 0x0D}},
                       {3, {InputKind::Command, 40005}}, {4, {InputKind::Activate, 0xFFFFFFFF}},
                       {9, {InputKind::Expose, 0}},      {9, {InputKind::Timer, 0}},
                       {10, {InputKind::Shot, 0}},       {2147483647, {InputKind::Close, 0}}};
    Replay read_back;
    std::string error;
    ASSERT_TRUE(ParseReplay(FormatReplay(original), "r", &read_back, &error)) << error;
    // Both lists are indexed together below, so their sizes must match first.
    ASSERT_EQ(read_back.events.size(), original.events.size());
    for (std::size_t i = 0; i < original.events.size(); ++i) {
        EXPECT_EQ(read_back.events[i].tick, original.events[i].tick);
        EXPECT_EQ(read_back.events[i].event.kind, original.events[i].event.kind);
        EXPECT_EQ(read_back.events[i].event.argument, original.events[i].event.argument);
    }
}

// A comment that is not a well-formed note is free text: never an error, never a note.
TEST(ReplayFile, CommentsThatAreNotNotesStayComments) {
    Replay replay;
    std::string error;
    // Each line but the last comment breaks the form of a note in one way: a word or a signed
    // number for a value, a missing time, a hexadecimal speed, extra words, no blank after the #,
    // a tick above 2147483647, or a program without a name. The last comment is a good note in
    // spite of its indent, its tab and its spare blanks, and the name loses the blanks around it.
    ASSERT_TRUE(
        ParseReplay("velkor2-replay 1\n# live dangerously\n# live 5 -3\n# live 5\n"
                    "# speed 0x3C\n# speed 60 a second\n#speed 60\n# live 4294967295 1\n"
                    "# program\n  #\tprogram  velkor2 9  \n5 keydown 13\n",
                    "r.replay", &replay, &error))
        << error;
    EXPECT_EQ(replay.events.size(), 1u);
    // Zero is what the speed holds when no note gave one.
    EXPECT_EQ(replay.notes.speed, 0);
    EXPECT_TRUE(replay.notes.live_times.empty());
    EXPECT_EQ(replay.notes.program, "velkor2 9");
}

// The path comes first and no line number follows, as nothing was parsed. The words after it are
// the system's own for a missing file and for a directory, so the test depends on a platform that
// words them this way.
TEST(ReplayFile, UnreadableFileIsAnErrorNamingIt) {
    Replay replay;
    std::string error;
    EXPECT_FALSE(LoadReplay("/nonexistent/x.replay", &replay, &error));
    EXPECT_EQ(error, "/nonexistent/x.replay: cannot read the replay: No such file or directory");
    EXPECT_FALSE(LoadReplay("/", &replay, &error));
    EXPECT_EQ(error, "/: cannot read the replay: Is a directory");
}

}  // namespace
