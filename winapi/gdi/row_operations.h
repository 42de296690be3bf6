// The three things a copy does to a row of 0x00RRGGBB words, four words at a time as one
// vector, which GCC and Clang map onto each target's registers.
#pragma once

#include <cstdint>
#include <cstring>

namespace row_operations {

using Block = std::uint32_t __attribute__((vector_size(16)));
constexpr int BLOCK_WORDS = sizeof(Block) / sizeof(std::uint32_t);

inline Block Load(const std::uint32_t* words) {
    Block block;
    std::memcpy(&block, words, sizeof block);
    return block;
}

inline void Store(std::uint32_t* words, Block block) {
    std::memcpy(words, &block, sizeof block);
}

}  // namespace row_operations

inline void FillRow(std::uint32_t* to, std::uint32_t rgb, int width) {
    using namespace row_operations;
    // The C library's fill of bytes takes the widest stores the machine has.
    if (rgb == 0) {
        std::memset(to, 0, static_cast<std::size_t>(width) * sizeof *to);
        return;
    }
    const Block fill = Block{} + rgb;
    int i = 0;
    for (; i + BLOCK_WORDS <= width; i += BLOCK_WORDS)
        Store(to + i, fill);
    for (; i < width; ++i)
        to[i] = rgb;
}

inline void AndRow(std::uint32_t* to, const std::uint32_t* from, int width) {
    using namespace row_operations;
    int i = 0;
    for (; i + BLOCK_WORDS <= width; i += BLOCK_WORDS)
        Store(to + i, Load(to + i) & Load(from + i));
    for (; i < width; ++i)
        to[i] &= from[i];
}

inline void OrRow(std::uint32_t* to, const std::uint32_t* from, int width) {
    using namespace row_operations;
    int i = 0;
    for (; i + BLOCK_WORDS <= width; i += BLOCK_WORDS)
        Store(to + i, Load(to + i) | Load(from + i));
    for (; i < width; ++i)
        to[i] |= from[i];
}
