// The link's packing against zlib's own inflater: every kind of input comes back byte for byte,
// and a level-1 clear fits in a link of 2,000 characters.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "replay/deflate.h"
#include "replay/share_link.h"
#include "tests/support/file_text.h"

namespace {

// Unpacks a raw deflate stream; the negative window size tells zlib to expect no header or
// checksum. A failure comes back as a text in place of the bytes, which the caller's comparison
// then shows.
std::string Inflate(const std::string& packed) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return "inflateInit2 failed";
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    char buffer[4096];
    int status = Z_OK;
    // A stream that is cut short also ends the loop, since inflate reports an error once it can
    // make no progress.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Only the part of the buffer that this call filled is added.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Bytes left over after the final block count as a failure too.
    return status == Z_STREAM_END && stream.avail_in == 0 ? out : "not a whole stream";
}

std::string RandomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(26);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

struct Input {
    const char* name;
    std::string bytes;
};

void PrintTo(const Input& input, std::ostream* out) {
    *out << input.name;
}

std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

std::string Lines(int count) {
    std::string text = "velkor2-replay 1\n";
    // Each round writes at least 24 bytes, so 4000 rounds far exceed deflate's window of 32768.
    for (int i = 0; i < count; ++i)
        text += std::to_string(i * 7) + " keydown 38\n" + std::to_string(i * 7 + 3) + " keyup 38\n";
    return text;
}

// The 1000 equal letters need more than one match, as deflate's longest is 258, and 70000 random
// bytes are more than the 65535 that one stored block can hold.
const Input INPUTS[] = {
    {"Empty", ""},
    {"OneByte", "v"},
    {"EveryByteValue", EveryByte()},
    {"LongestMatchesAndMore", std::string(1000, 'a')},
    {"RandomBytes", RandomBytes(70000)},
    // Repeats further back than the window reaches.
    {"LinesBeyondTheWindow", Lines(4000)},
    {"RouteOfLevel1", FileText(TESTS_DIR "/../resources/routes/clear-level-1.replay")},
};

class DeflateTest : public testing::TestWithParam<Input> {};

TEST_P(DeflateTest, InflatesBackToTheSameBytes) {
    EXPECT_EQ(Inflate(Deflate(GetParam().bytes)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DeflateTest, testing::ValuesIn(INPUTS),
                         [](const testing::TestParamInfo<Input>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShareLinkTest, ALevel1ClearFitsInTwoThousandCharactersWithThePagesAddress) {
    const std::string page = "https://players.example.org/velkor2/index.html";
    std::string link, error;
    ASSERT_TRUE(
        MakeShareLink(TESTS_DIR "/../resources/routes/clear-level-1.replay", page, &link, &error))
        << error;
    EXPECT_LT(link.size(), 2000u);
    // This has to hold before the cut below, which skips the page and the 8 characters of
    // "#replay=".
    ASSERT_EQ(link.rfind(page + "#replay=", 0), 0u);
    const std::string data = link.substr(page.size() + 8);
    // Only characters that need no escaping in a link may appear, so there is no = padding either.
    EXPECT_EQ(data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-_"),
              std::string::npos);
}

// The parser's message comes through with path and line, and the link stays empty.
TEST(ShareLinkTest, AReplayThatDoesNotParseMakesNoLink) {
    std::string link, error;
    EXPECT_FALSE(MakeShareLink(TESTS_DIR "/app/replays/bad-event.replay", "p", &link, &error));
    EXPECT_EQ(error, TESTS_DIR "/app/replays/bad-event.replay:3: unknown event \"jump\"");
    EXPECT_TRUE(link.empty());
}

}  // namespace
