/*
 * Computes SHA-256 incrementally: input of any chunking collects in a 64-byte buffer, and each
 * time that fills, Block folds it into the eight-word state. HexDigest sends the padding and the
 * message length through the same Add, so the final block takes the ordinary path before the state
 * is printed as hex.
 */
#include "replay/sha256.h"

namespace {

constexpr std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must stay within 1 to 31, as a shift by 32 is undefined; the calls here use 2 to 25.
std::uint32_t Rotate(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const std::uint8_t* block) {
    std::uint32_t w[64];
    // Words are big-endian whatever the host: bytes 61 62 63 80 become 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = state_[i];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
        std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
        std::uint32_t t1 = v[7] + s1 + choose + ROUND_CONSTANTS[i] + w[i];
        std::uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
        std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        // t1, s0 and majority are taken before this shift because they need the old values;
        // afterwards v[4] holds the old v[3], ready for t1.
        for (int j = 7; j > 0; --j)
            v[j] = v[j - 1];
        v[4] += t1;
        v[0] = t1 + s0 + majority;
    }
    // Adding to the old state, not replacing it, chains each block to those before it.
    for (int i = 0; i < 8; ++i)
        state_[i] += v[i];
}

void Sha256::Add(std::string_view bytes) {
    length_ += bytes.size();
    for (char byte : bytes) {
        buffer_[buffered_++] = static_cast<std::uint8_t>(byte);
        if (buffered_ == sizeof buffer_) {
            Block(buffer_);
            buffered_ = 0;
        }
    }
}

std::string Sha256::HexDigest() {
    // Taken before the padding, which also goes through Add and raises length_.
    const std::uint64_t bits = length_ * 8;
    Add(std::string_view("\x80", 1));
    // With 60 bytes buffered, the 0x80 makes 61, three zeros complete that block, and 56 more lead
    // up to the length in a new one.
    while (buffered_ != 56)
        Add(std::string_view("\0", 1));
    char length[8];
    // Highest byte first; these eight bytes fill the buffer, so Add runs the last Block.
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<char>(bits >> (56 - 8 * i));
    Add(std::string_view(length, 8));
    static const char HEX[] = "0123456789abcdef";
    std::string digest;
    for (std::uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4)
            digest += HEX[(word >> shift) & 0xF];
    return digest;
}
