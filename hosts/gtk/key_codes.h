// From the keys that GDK reports to the virtual-key codes the game knows from Windows.
#pragma once

// The code of a key-press or release, 0 for a key that has none. `event_keyval` is the event's
// keyval, so the keypad follows Num Lock (and Shift) as on Windows; `base_keyval` is the key's
// keyval with no modifier held, so that Shift+1 is still the 1 key.
int VirtualKeyCode(unsigned event_keyval, unsigned base_keyval);

// Keys that belong to the menu rather than to the game: F10, the Alt keys themselves, and
// every key pressed while Alt is held.
bool IsMenuKey(unsigned event_keyval, bool alt_held);
