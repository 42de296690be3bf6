// Linked in when the program is built without SDL 2: no gamepads, the keyboard alone.
#include "hosts/gtk/gamepads.h"

struct Gamepads::Pads {};

Gamepads::Gamepads(KeyHolders*, std::function<bool()>, const KeyBindings*,
                   std::function<void(int)>) {}

Gamepads::~Gamepads() = default;

void Gamepads::Poll() {}
