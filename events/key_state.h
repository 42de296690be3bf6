// The keyboard state as GetKeyboardState gives it: a byte for each virtual-key code.
#pragma once

// The bit of a key's byte that says it is held.
constexpr unsigned char KEY_HELD = 0x80;
// Virtual-key codes run from 0 to 255: the keyboard state has a byte for each.
constexpr int KEY_CODES = 256;
