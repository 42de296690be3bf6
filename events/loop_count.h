// The loop's numbers and keys, kept alike by the Linux window layer and by the exe's host on the
// real loop, so that both trace the same lines and the game's keyboard snapshot sees the same
// keys: T counts the ticks the idle loop itself sent, P the paints handled, and a key is held
// from the moment its key-down is taken until its key-up is.
#pragma once

#include <cstdint>

#include "events/handled_message.h"
#include "events/key_state.h"

class LoopCount {
  public:
    // The idle loop sends its tick next.
    void TickComing() { tick_coming_ = true; }
    // The loop sends a message now; whether it is the tick announced, then counted. Whatever it
    // is, the announcement is spent.
    bool TakeTick(bool is_tick) {
        const bool tick = tick_coming_ && is_tick;
        tick_coming_ = false;
        if (tick) ++loop_ticks_;
        return tick;
    }
    void CountPaint() { ++paints_; }
    // A key's message leaves the queue for the window procedure.
    void KeyTaken(bool down, std::uintptr_t key) {
        if (key >= static_cast<std::uintptr_t>(KEY_CODES)) return;
        if (down)
            keys_[key] |= KEY_HELD;
        else
            keys_[key] &= static_cast<unsigned char>(~KEY_HELD);
    }
    // A byte for each virtual-key code, as GetKeyboardState gives them.
    const unsigned char* Keys() const { return keys_; }
    HandledMessage Handled(std::uint32_t message, std::uintptr_t wparam, bool loop_tick) const {
        return {message, wparam, loop_tick, loop_ticks_, paints_};
    }
    std::int64_t loop_ticks() const { return loop_ticks_; }

  private:
    bool tick_coming_ = false;
    std::int64_t loop_ticks_ = 0;
    std::int64_t paints_ = 0;
    unsigned char keys_[KEY_CODES] = {};
};
