// The player's own keys: each game key (the steering keys, start, X, Z) may be bound to another
// key, translated before the queue, so that a recording holds the code the game saw and replays
// the same everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class KeyBindings {
  public:
    // From the settings' [keys]: a game key's name (up, down, left, right, start, x, z) and
    // the name of the key that plays it (as GDK names keys: w, space, KP_8). false with a
    // one-line reason, and nothing bound.
    bool Bind(const std::vector<std::pair<std::string, std::string>>& keys, std::string* error);
    // The code the game hears for a key with this code.
    int Translate(int code) const { return bound_[code & 0xFF] != 0 ? bound_[code & 0xFF] : code; }

  private:
    std::array<std::uint8_t, 256> bound_{};
};
