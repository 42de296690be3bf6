// The keyboard state as GetKeyboardState gives it: a byte for each virtual-key code.
#pragma once

// The bit of a key's byte that says it is held.
constexpr unsigned char KEY_HELD = 0x80;
