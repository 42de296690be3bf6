// Gamepads, through SDL's game-controller subsystem alone: any controller its database knows
// steers as the arrow keys (the d-pad, and the left stick past half its deflection), A and Start
// are Enter, the right shoulder is X and the left shoulder Z, unless [keys] binds a button to
// another game key. Pads may come and go at any time.
#pragma once

#include <functional>
#include <memory>

#include "hosts/gtk/key_bindings.h"
#include "hosts/gtk/key_holders.h"

class Gamepads {
  public:
    // The pads' keys go to `keys` while `taking_keys()` says the game takes them; at other
    // times they are let go. A button `bindings` binds plays its game key instead (nullptr:
    // none bound). Each button going down is told to `pressed` (SDL's number of it), taken by
    // the game or not. Polled from the GLib main loop, briskly while a pad is plugged in.
    Gamepads(KeyHolders* keys, std::function<bool()> taking_keys,
             const KeyBindings* bindings = nullptr, std::function<void(int)> pressed = nullptr);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes what SDL has seen since the last poll.
    void Poll();

  private:
    struct Pads;
    std::unique_ptr<Pads> pads_;
};
