/*
 * Merges the keys of several sources into one stream for the game, with one bit for each source
 * and code. Press and Release set their own source's bit, then call hear_ only if no other source
 * holds the key.
 */
#include "hosts/gtk/key_holders.h"

namespace {

std::size_t Index(KeySource source) {
    return static_cast<std::size_t>(source);
}

}  // namespace

void KeyHolders::Press(KeySource source, int code) {
    // The code must lie from 0 to KEY_CODES - 1; the bitset throws for anything else.
    held_by_[Index(source)].set(static_cast<std::size_t>(code));
    if (!HeldByAnother(source, code)) hear_({InputKind::KeyDown, static_cast<std::uint32_t>(code)});
}

void KeyHolders::Release(KeySource source, int code) {
    held_by_[Index(source)].reset(static_cast<std::size_t>(code));
    if (!HeldByAnother(source, code)) hear_({InputKind::KeyUp, static_cast<std::uint32_t>(code)});
}

void KeyHolders::ReleaseAll(KeySource source) {
    for (int code = 0; code < KEY_CODES; ++code) {
        // Release does not ask whether the source held the key, so without this test key-ups would
        // be heard for keys that were never down.
        if (Holds(source, code)) Release(source, code);
    }
}

bool KeyHolders::Holds(KeySource source, int code) const {
    return held_by_[Index(source)].test(static_cast<std::size_t>(code));
}

bool KeyHolders::HeldByAnother(KeySource source, int code) const {
    for (std::size_t other = 0; other < held_by_.size(); ++other) {
        if (other != Index(source) && held_by_[other].test(static_cast<std::size_t>(code)))
            return true;
    }
    return false;
}
