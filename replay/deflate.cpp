/*
 * Compresses bytes into a single DEFLATE block with the fixed Huffman codes, without a zlib or
 * gzip wrapper. `Deflate` walks the input once and greedily takes the longest earlier match it
 * finds at each position, or else writes one literal. Earlier positions are found through hash
 * chains: `head` holds the newest position for a hash, and `previous` links each position to the
 * one before it with the same hash. `BitWriter` packs the resulting symbols into bytes.
 */
#include "replay/deflate.h"

#include <cstdint>
#include <vector>

namespace {

// The farthest back a DEFLATE match may reach.
constexpr std::size_t WINDOW = 32768;
constexpr std::size_t MIN_MATCH = 3;
constexpr std::size_t MAX_MATCH = 258;
constexpr int HASH_BITS = 15;
// Enough for a replay's repeated lines; more finds little and costs time.
constexpr int MAX_CHAIN = 128;
constexpr int END_OF_BLOCK = 256;

// Index i belongs to symbol 257 + i; the extra bits carry what the length exceeds its base by.
constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DISTANCE_BASE[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class BitWriter {
  public:
    // Extra bits and header fields go least significant bit first.
    void Bits(std::uint32_t value, int count) {
        // Fewer than 8 bits are pending between calls, so the longest field written here, 13 bits,
        // fits in 32. `value` must have no bits above `count`, or they would spoil the next field.
        pending_ |= value << filled_;
        filled_ += count;
        for (; filled_ >= 8; filled_ -= 8, pending_ >>= 8)
            out_ += static_cast<char>(pending_ & 0xFF);
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int length) {
        // `Bits` sends the lowest bit first, so the code is mirrored: 110 becomes 011.
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1) << (length - 1 - i);
        Bits(reversed, length);
    }
    std::string Finish() {
        // The unused high bits of the last byte stay zero.
        if (filled_ > 0) out_ += static_cast<char>(pending_ & 0xFF);
        return out_;
    }

  private:
    std::string out_;
    std::uint32_t pending_ = 0;
    int filled_ = 0;
};

// The fixed literal/length code of the format.
void WriteSymbol(BitWriter* bits, int symbol) {
    if (symbol < 144)
        bits->Code(0x30 + symbol, 8);
    else if (symbol < 256)
        bits->Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bits->Code(symbol - 256, 7);
    else
        bits->Code(0xC0 + symbol - 280, 8);
}

// Length 20 at distance 100 becomes symbol 269 with extra value 1 in 2 bits, then distance code 13
// with extra value 3 in 5 bits. Searching from the top gives length 258 its own code without extra
// bits.
void WriteMatch(BitWriter* bits, std::size_t length, std::size_t distance) {
    int code = 28;
    while (LENGTH_BASE[code] > length)
        --code;
    WriteSymbol(bits, 257 + code);
    bits->Bits(static_cast<std::uint32_t>(length - LENGTH_BASE[code]), LENGTH_EXTRA[code]);
    code = 29;
    while (DISTANCE_BASE[code] > distance)
        --code;
    bits->Code(static_cast<std::uint32_t>(code), 5);
    bits->Bits(static_cast<std::uint32_t>(distance - DISTANCE_BASE[code]), DISTANCE_EXTRA[code]);
}

// Reads three bytes, so callers check that `at + MIN_MATCH` stays within the input. Collisions do
// no harm, as the match loop compares the bytes themselves.
std::uint32_t Hash(std::string_view bytes, std::size_t at) {
    const std::uint32_t three = static_cast<std::uint8_t>(bytes[at]) << 16 |
                                static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[at + 2]);
    return (three * 2654435761u) >> (32 - HASH_BITS);
}

}  // namespace

std::string Deflate(std::string_view bytes) {
    BitWriter bits;
    bits.Bits(1, 1);  // the last block
    bits.Bits(1, 2);  // of the fixed codes
    std::vector<std::int64_t> head(std::size_t{1} << HASH_BITS, -1);
    std::vector<std::int64_t> previous(bytes.size(), -1);
    auto insert = [&](std::size_t at) {
        if (at + MIN_MATCH > bytes.size()) return;
        const std::uint32_t hash = Hash(bytes, at);
        previous[at] = head[hash];
        head[hash] = static_cast<std::int64_t>(at);
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t best_length = 0;
        std::size_t best_distance = 0;
        if (at + MIN_MATCH <= bytes.size()) {
            const std::size_t longest = std::min(MAX_MATCH, bytes.size() - at);
            std::int64_t candidate = head[Hash(bytes, at)];
            for (int chain = 0; chain < MAX_CHAIN && candidate >= 0; ++chain) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                // Chains run from newer to older positions, so the rest would be farther still.
                if (at - from > WINDOW) break;
                std::size_t length = 0;
                // The source may run into the bytes being matched: `aaaa` becomes one literal and
                // a match of length 3 at distance 1.
                while (length < longest && bytes[from + length] == bytes[at + length])
                    ++length;
                // On equal lengths the nearer candidate stays, whose distance never needs more
                // extra bits.
                if (length > best_length) {
                    best_length = length;
                    best_distance = at - from;
                    if (length == longest) break;
                }
                candidate = previous[from];
            }
        }
        if (best_length >= MIN_MATCH) {
            WriteMatch(&bits, best_length, best_distance);
            // Positions inside the match are entered too, so later matches can start there.
            for (std::size_t i = 0; i < best_length; ++i)
                insert(at + i);
            at += best_length;
        } else {
            WriteSymbol(&bits, static_cast<std::uint8_t>(bytes[at]));
            insert(at);
            ++at;
        }
    }
    // Written for empty input as well, which gives two bytes.
    WriteSymbol(&bits, END_OF_BLOCK);
    return bits.Finish();
}
