// Key codes the game reads besides the virtual-key names: Windows names no letter keys, whose
// codes are their capitals. A keyboard snapshot marks a held key with KEY_HELD.
#pragma once

#include "events/key_state.h"
#include "game/platform_calls.h"

constexpr int KEY_Z = 0x5A;  // drift mode
constexpr int KEY_X = 0x58;  // fast scroll
