// What the window layer tells its host after the window procedure has handled a message.
#pragma once

#include <cstdint>

struct HandledMessage {
    std::uint32_t message;
    std::uintptr_t wparam;
    bool loop_tick;           // a WM_TIMER that the idle loop itself sent
    std::int64_t loop_ticks;  // T: ticks the loop has sent so far, this one included
    std::int64_t paints;      // WM_PAINTs handled so far, this one included
};
