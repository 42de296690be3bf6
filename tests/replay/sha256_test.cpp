// The replay's digest against the published test vectors, fed whole and in uneven pieces.
#include <gtest/gtest.h>

#include <string>

#include "replay/sha256.h"

namespace {

// A message with its digest in lowercase hex. The name also becomes part of the test's name.
struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

const Vector VECTORS[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 56 bytes: the length no longer fits the first block's padding.
    {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"MillionA", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

void PrintTo(const Vector& vector, std::ostream* out) {
    *out << vector.name;
}

class Sha256Test : public testing::TestWithParam<Vector> {};

// Hashes the message twice, in one call and in pieces; both must give the same digest.
TEST_P(Sha256Test, GivesThePublishedDigestWhateverThePieces) {
    Sha256 whole;
    whole.Add(GetParam().message);
    EXPECT_EQ(whole.HexDigest(), GetParam().digest);
    Sha256 pieces;
    const std::string& message = GetParam().message;
    // The sizes run 1, 14, 27, 40 and so on to 105, then fall back to 21, so pieces end at
    // shifting places in the 64-byte blocks. For the empty message nothing is added at all.
    for (std::size_t at = 0, size = 1; at < message.size(); at += size, size = size % 97 + 13)
        pieces.Add(std::string_view(message).substr(at, size));
    EXPECT_EQ(pieces.HexDigest(), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Sha256Test, testing::ValuesIn(VECTORS),
                         [](const testing::TestParamInfo<Vector>& info) {
                             // gtest takes only letters, digits and underscores here, so the names
                             // have no spaces.
                             return std::string(info.param.name);
                         });

}  // namespace
