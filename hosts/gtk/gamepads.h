// Gamepads, through SDL's game-controller subsystem alone: any controller its database knows
// steers as the arrow keys (the d-pad, and the left stick past half its deflection), A and Start
// are Enter, the right shoulder is X and the left shoulder Z. Pads may come and go at any time.
#pragma once

#include <functional>
#include <memory>

#include "hosts/gtk/key_holders.h"

class Gamepads {
  public:
    // The pads' keys go to `keys` while `taking_keys()` says the game takes them; at other
    // times they are let go. Polled from the GLib main loop, briskly while a pad is plugged in.
    Gamepads(KeyHolders* keys, std::function<bool()> taking_keys);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes what SDL has seen since the last poll.
    void Poll();

  private:
    struct Pads;
    std::unique_ptr<Pads> pads_;
};
