// SDL 2's calls that the gamepads make, from the library loaded when they start rather than
// linked: linked, its score of libraries (sound, Wayland, DRM among them) would be mapped and
// their symbols looked up at every start of the window, before its first frame.
#pragma once

#include <string>

#include <SDL.h>

struct SdlCalls {
    decltype(&SDL_SetHint) set_hint;
    decltype(&SDL_InitSubSystem) init_subsystem;
    decltype(&SDL_QuitSubSystem) quit_subsystem;
    decltype(&SDL_WasInit) was_init;
    decltype(&SDL_Quit) quit;
    decltype(&SDL_GetError) get_error;
    decltype(&SDL_PollEvent) poll_event;
    decltype(&SDL_GameControllerOpen) controller_open;
    decltype(&SDL_GameControllerClose) controller_close;
    decltype(&SDL_GameControllerGetJoystick) controller_joystick;
    decltype(&SDL_GameControllerGetButton) controller_button;
    decltype(&SDL_GameControllerGetAxis) controller_axis;
    decltype(&SDL_JoystickInstanceID) joystick_instance_id;
};

// The calls, the library loaded the first time it is asked for; nullptr and the reason when it
// cannot be.
const SdlCalls* LoadSdl(std::string* error);
