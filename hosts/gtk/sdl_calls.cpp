/*
 * Opens SDL 2 at run time and fills a table of function pointers from it. LoadSdl hands out the
 * one table, and only when Load found the library and every call in it.
 */
#include "hosts/gtk/sdl_calls.h"

#include <dlfcn.h>

namespace {

constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

// Call is deduced from the field, so each pointer gets the type SDL's header declares. The chain
// in Load stops at the first name missing, which is the one the error tells.
template <typename Call>
bool Find(void* library, const char* name, Call* call, std::string* error) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    if (*call == nullptr) *error = std::string(SDL_LIBRARY) + " has no " + name;
    return *call != nullptr;
}

// Never unloaded: SDL's threads run in it until the program ends.
bool Load(SdlCalls* sdl, std::string* error) {
    void* library = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        *error = dlerror();
        return false;
    }
    return Find(library, "SDL_SetHint", &sdl->set_hint, error) &&
           Find(library, "SDL_InitSubSystem", &sdl->init_subsystem, error) &&
           Find(library, "SDL_QuitSubSystem", &sdl->quit_subsystem, error) &&
           Find(library, "SDL_WasInit", &sdl->was_init, error) &&
           Find(library, "SDL_Quit", &sdl->quit, error) &&
           Find(library, "SDL_GetError", &sdl->get_error, error) &&
           Find(library, "SDL_PollEvent", &sdl->poll_event, error) &&
           Find(library, "SDL_GameControllerOpen", &sdl->controller_open, error) &&
           Find(library, "SDL_GameControllerClose", &sdl->controller_close, error) &&
           Find(library, "SDL_GameControllerGetJoystick", &sdl->controller_joystick, error) &&
           Find(library, "SDL_GameControllerGetButton", &sdl->controller_button, error) &&
           Find(library, "SDL_GameControllerGetAxis", &sdl->controller_axis, error) &&
           Find(library, "SDL_JoystickInstanceID", &sdl->joystick_instance_id, error);
}

}  // namespace

const SdlCalls* LoadSdl(std::string* error) {
    static SdlCalls sdl;
    static std::string load_error;
    // Runs once, even with several threads asking. A failure is kept too: later calls do not try
    // again but get the same reason.
    static const bool loaded = Load(&sdl, &load_error);
    if (!loaded) *error = load_error;
    return loaded ? &sdl : nullptr;
}
