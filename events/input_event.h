// One outside event, as a replay line or a host brings it to the window.
#pragma once

#include <cstdint>

enum class InputKind {
    KeyDown,   // argument: virtual-key code 0..255
    KeyUp,     // argument: virtual-key code 0..255
    Command,   // argument: the command message's wParam
    Activate,  // argument: the activation message's wParam
    Expose,    // the whole client area to be erased and repainted
    Timer,     // a tick message that is not the loop's own
    Close,     // a close request, as from the close box
    Shot,      // write the client area as it stands (headless only)
};

struct InputEvent {
    InputKind kind;
    std::uint32_t argument;  // 0 for the kinds without one
};
