// The player's keys: each game key (the steering keys, start, X, Z) may be bound to another
// key or to a pad's button, translated before the queue, so that a recording holds the code
// the game saw and replays the same everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A pad's buttons as [keys] names them ("pad:" and the name), in SDL's order of its
// game-controller buttons: A, B, X, Y, Back, Guide, Start, the sticks, the shoulders, the d-pad.
constexpr const char* PAD_BUTTON_NAMES[] = {"a",
                                            "b",
                                            "x",
                                            "y",
                                            "back",
                                            "guide",
                                            "start",
                                            "leftstick",
                                            "rightstick",
                                            "leftshoulder",
                                            "rightshoulder",
                                            "dpup",
                                            "dpdown",
                                            "dpleft",
                                            "dpright"};
constexpr int PAD_BUTTONS = static_cast<int>(std::size(PAD_BUTTON_NAMES));

class KeyBindings {
  public:
    // From the settings' [keys]: a game key's name (up, down, left, right, start, x, z) and
    // what plays it, one or more names apart by spaces: a key as GDK names keys (w, space,
    // KP_8) or a pad's button (pad:b). false with a one-line reason, and nothing bound.
    bool Bind(const std::vector<std::pair<std::string, std::string>>& keys, std::string* error);
    // The code the game hears for a key with this code.
    int Translate(int code) const { return bound_[code & 0xFF] != 0 ? bound_[code & 0xFF] : code; }
    // The code the game hears for a pad's button, or `usual` when it is not bound.
    int PadButton(int button, int usual) const {
        return button >= 0 && button < PAD_BUTTONS && pad_[button] != 0 ? pad_[button] : usual;
    }

  private:
    std::array<std::uint8_t, 256> bound_{};
    std::array<std::uint8_t, PAD_BUTTONS> pad_{};
};
