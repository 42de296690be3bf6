// A game controller that exists only in SDL, for the gamepad tests: no hardware needed.
#pragma once

#include <string>

#include <SDL.h>

class VirtualPad {
  public:
    VirtualPad() = default;
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Needs SDL's joystick subsystem. A pad with a mapping, so that SDL opens it as a game
    // controller; without one (`with_mapping` false) it is a plain joystick SDL cannot map.
    bool Plug(std::string* error, bool with_mapping = true);
    void Unplug();
    void SetButton(SDL_GameControllerButton button, bool down);
    void SetAxis(SDL_GameControllerAxis axis, int value);

  private:
    SDL_Joystick* joystick_ = nullptr;
};
