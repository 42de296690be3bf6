// The replay read as a stream: any split of the bytes reads the same, a long line is refused
// before the rest of it comes, the number of events has a limit, and what an error quotes is
// one line of printable text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace {

const std::string H = "velkor2-replay 1\n";

// Feeds the bytes in pieces of `piece` bytes; the error, or "" when the replay reads.
std::string ReadInPieces(const std::string& bytes, std::size_t piece, Replay* replay,
                         std::size_t max_events = MAX_REPLAY_EVENTS) {
    ReplayReader reader("r", replay, max_events);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!reader.Feed(std::string_view(bytes).substr(at, piece))) return reader.error();
    return reader.End() ? "" : reader.error();
}

TEST(ReplayReader, AnySplitReadsAsTheWholeFile) {
    const std::vector<std::string> files = {
        H + "0 keydown 13\r\n# note\r\n\n5 keyup 0x0D\r\n9 close",
        H + "0 close\r\r\n",
        H + "0 close\r",
        H + "5 close\n4 close\n",
        H + "#" + std::string(4095, 'x') + "\r\n0 close\n",
        H + "#" + std::string(4096, 'x') + "\n",
        H + "#" + std::string(4096, 'x') + "\r",
        "",
        "velkor2-replay 1",
    };
    for (const std::string& bytes : files) {
        Replay whole;
        std::string whole_error;
        const bool parsed = ParseReplay(bytes, "r", &whole, &whole_error);
        for (std::size_t piece : {1, 2, 3, 4097, 65536}) {
            Replay replay;
            EXPECT_EQ(ReadInPieces(bytes, piece, &replay), parsed ? "" : whole_error)
                << piece << " " << bytes.substr(0, 40);
            EXPECT_EQ(FormatReplay(replay), FormatReplay(whole)) << piece;
        }
    }
}

TEST(ReplayReader, RefusesALongLineBeforeTheRestOfItComes) {
    Replay replay;
    ReplayReader reader("r", &replay);
    ASSERT_TRUE(reader.Feed(H + "0 close\n" + std::string(4097, ' ')));
    // The byte that makes it 4098 cannot be followed by a line ending that saves it.
    EXPECT_FALSE(reader.Feed(" "));
    EXPECT_EQ(reader.error(), "r:3: the line is longer than 4096 bytes");
    EXPECT_FALSE(reader.Feed("\n")) << "nothing more is taken after a fault";

    // A file of no line endings at all, as /dev/zero is, ends at its first line.
    std::string error;
    EXPECT_FALSE(LoadReplay("/dev/zero", &replay, &error));
    EXPECT_EQ(error, "/dev/zero:1: the line is longer than 4096 bytes");
}

TEST(ReplayReader, RefusesMoreEventsThanItsLimitAtTheLineOfTheFirstTooMany) {
    Replay replay;
    const std::string three = H + "0 timer\n# not an event\n1 timer\n\n2 timer\n";
    EXPECT_EQ(ReadInPieces(three, 7, &replay, 3), "");
    EXPECT_EQ(replay.events.size(), 3u);
    EXPECT_EQ(ReadInPieces(three + "3 close\n", 7, &replay, 3),
              "r:7: more than 3 events, the most a replay holds");
    EXPECT_EQ(MAX_REPLAY_EVENTS, 64000000u);
}

TEST(ReplayReader, ErrorsQuoteControlsAndStrayBytesAsHex) {
    struct Case {
        std::string file_name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        // U+009B, a terminal's escape introducer, and U+0085, a next line to some.
        {"r",
         H + "0 \xC2\x9B"
             "2J\n",
         "r:2: unknown event \"\\xC2\\x9B2J\""},
        {"r", H + "0 a\xC2\x85z\n", "r:2: unknown event \"a\\xC2\\x85z\""},
        {"r", H + "0 \x1B[2J\n", "r:2: unknown event \"\\x1B[2J\""},
        {"r", H + "0 \x7F\n", "r:2: unknown event \"\\x7F\""},
        // Printable characters beyond ASCII stay as they are.
        {"r", H + "0 \xC2\xA0\xC3\xA9\n", "r:2: unknown event \"\xC2\xA0\xC3\xA9\""},
        {"a\nb.replay", H + "0 jump\n", "a\\x0Ab.replay:2: unknown event \"jump\""},
        {"\xFF\xC2\x9B.replay", "",
         "\\xFF\\xC2\\x9B.replay:1: empty file; the first line must "
         "be \"velkor2-replay 1\""},
    };
    for (const Case& c : cases) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.bytes, c.file_name, &replay, &error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
