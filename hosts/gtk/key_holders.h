// Which live sources hold each key, so that a key held on the keyboard and a gamepad at once
// goes up for the game only once both have let go.
#pragma once

#include <array>
#include <bitset>
#include <functional>

#include "events/input_event.h"
#include "events/key_state.h"

enum class KeySource { Keyboard, Gamepad };

class KeyHolders {
  public:
    // `hear` takes the key-downs and key-ups the game is to hear.
    explicit KeyHolders(std::function<void(const InputEvent&)> hear) : hear_(std::move(hear)) {}

    // Heard unless another source holds the key already; a source that presses a key it holds
    // again (the keyboard's repeat) is heard again.
    void Press(KeySource source, int code);
    // Heard unless another source still holds the key.
    void Release(KeySource source, int code);
    // Lets go of every key the source holds.
    void ReleaseAll(KeySource source);
    bool Holds(KeySource source, int code) const;

  private:
    bool HeldByAnother(KeySource source, int code) const;

    std::function<void(const InputEvent&)> hear_;
    std::array<std::bitset<KEY_CODES>, 2> held_by_{};
};
