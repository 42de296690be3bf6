#include "hosts/gtk/gamepads.h"

#include <bitset>
#include <cstdio>
#include <map>

#include <glib.h>

#include "hosts/gtk/sdl_calls.h"

namespace {

// The virtual-key codes the pads' keys are heard as.
constexpr int KEY_RETURN = 0x0D;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_UP = 0x26;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_X = 'X';  // fast scroll
constexpr int KEY_Z = 'Z';  // drift

constexpr int STICK_HALF = 16384;  // of 32767: the dead zone is half the stick's deflection
// While a pad is plugged in, several polls a tick at 60 ticks a second; with none, only often
// enough to notice one arriving.
constexpr guint POLL_MS_WITH_PADS = 8;
constexpr guint POLL_MS_WITHOUT_PADS = 250;

struct ButtonKey {
    SDL_GameControllerButton button;
    int code;
};

constexpr ButtonKey BUTTON_KEYS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
    {SDL_CONTROLLER_BUTTON_A, KEY_RETURN},         {SDL_CONTROLLER_BUTTON_START, KEY_RETURN},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KEY_X},  {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KEY_Z},
};

// Every key a pad can hold, in the order they go down.
constexpr int PAD_KEYS[] = {KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_RETURN, KEY_X, KEY_Z};

using Keys = std::bitset<256>;

struct PadState {
    std::bitset<SDL_CONTROLLER_BUTTON_MAX> buttons;
    int stick_x = 0;
    int stick_y = 0;  // down is positive
};

// [keys] names the buttons in SDL's order.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == PAD_BUTTONS - 1);

Keys KeysOf(const PadState& pad, const KeyBindings* bindings) {
    Keys keys;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (!pad.buttons.test(button)) continue;
        int code = 0;
        for (const ButtonKey& row : BUTTON_KEYS) {
            if (row.button == button) code = row.code;
        }
        if (bindings != nullptr) code = bindings->PadButton(button, code);
        if (code != 0) keys.set(code);
    }
    if (pad.stick_x <= -STICK_HALF) keys.set(KEY_LEFT);
    if (pad.stick_x >= STICK_HALF) keys.set(KEY_RIGHT);
    if (pad.stick_y <= -STICK_HALF) keys.set(KEY_UP);
    if (pad.stick_y >= STICK_HALF) keys.set(KEY_DOWN);
    return keys;
}

// As it stands when it is opened: a button may be held as a pad is plugged in.
PadState StateNow(const SdlCalls& sdl, SDL_GameController* controller) {
    PadState pad;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        pad.buttons.set(button, sdl.controller_button(
                                    controller, static_cast<SDL_GameControllerButton>(button)));
    }
    pad.stick_x = sdl.controller_axis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.stick_y = sdl.controller_axis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    return pad;
}

}  // namespace

struct Gamepads::Pads {
    struct Pad {
        SDL_GameController* controller;
        PadState state;
    };

    Pads(KeyHolders* keys_to, std::function<bool()> taking, const KeyBindings* bound,
         std::function<void(int)> told)
        : keys(keys_to),
          taking_keys(std::move(taking)),
          bindings(bound),
          pressed(std::move(told)) {}

    KeyHolders* keys;
    std::function<bool()> taking_keys;
    const KeyBindings* bindings;
    std::function<void(int)> pressed;
    const SdlCalls* sdl = nullptr;  // while running
    bool running = false;
    std::map<SDL_JoystickID, Pad> open;
    guint poll_source = 0;
    guint poll_interval = 0;

    void Open(int device_index) {
        SDL_GameController* controller = sdl->controller_open(device_index);
        if (controller == nullptr) return;
        const SDL_JoystickID id = sdl->joystick_instance_id(sdl->controller_joystick(controller));
        // Told again of a pad already open (a mapping added for it): SDL counted this open.
        if (!open.emplace(id, Pad{controller, StateNow(*sdl, controller)}).second)
            sdl->controller_close(controller);
    }

    void Close(SDL_JoystickID id) {
        const auto pad = open.find(id);
        if (pad == open.end()) return;
        sdl->controller_close(pad->second.controller);
        open.erase(pad);
    }

    PadState* Find(SDL_JoystickID id) {
        const auto pad = open.find(id);
        return pad == open.end() ? nullptr : &pad->second.state;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_CONTROLLERDEVICEADDED:
                Open(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                Close(event.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (PadState* pad = Find(event.cbutton.which);
                    pad != nullptr && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
                    pad->buttons.set(event.cbutton.button, event.cbutton.state == SDL_PRESSED);
                    if (pressed && event.cbutton.state == SDL_PRESSED)
                        pressed(event.cbutton.button);
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (PadState* pad = Find(event.caxis.which)) {
                    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                        pad->stick_x = event.caxis.value;
                    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                        pad->stick_y = event.caxis.value;
                }
                break;
            default:
                break;
        }
    }

    // The game hears the pads' keys change: what no pad holds any more goes up first.
    void Sync() {
        Keys wanted;
        if (taking_keys()) {
            for (const auto& [id, pad] : open)
                wanted |= KeysOf(pad.state, bindings);
        }
        for (int code : PAD_KEYS) {
            if (!wanted.test(code) && keys->Holds(KeySource::Gamepad, code))
                keys->Release(KeySource::Gamepad, code);
        }
        for (int code : PAD_KEYS) {
            if (wanted.test(code) && !keys->Holds(KeySource::Gamepad, code))
                keys->Press(KeySource::Gamepad, code);
        }
    }

    void Poll() {
        SDL_Event event;
        // Synced after each event, so that a press and release between two polls still count.
        while (sdl->poll_event(&event) == 1) {
            Handle(event);
            Sync();
        }
        Sync();
        SchedulePolls();
    }

    void SchedulePolls() {
        const guint interval = open.empty() ? POLL_MS_WITHOUT_PADS : POLL_MS_WITH_PADS;
        if (interval == poll_interval) return;
        if (poll_source != 0) g_source_remove(poll_source);
        poll_interval = interval;
        poll_source = g_timeout_add(interval, OnPollTimer, this);
    }

    static gboolean OnPollTimer(gpointer self) {
        static_cast<Pads*>(self)->Poll();
        return G_SOURCE_CONTINUE;
    }
};

Gamepads::Gamepads(KeyHolders* keys, std::function<bool()> taking_keys, const KeyBindings* bindings,
                   std::function<void(int)> pressed)
    : pads_(std::make_unique<Pads>(keys, std::move(taking_keys), bindings, std::move(pressed))) {
    std::string error;
    const SdlCalls* sdl = LoadSdl(&error);
    if (sdl == nullptr) {
        std::fprintf(stderr, "velkor2: no gamepads: %s\n", error.c_str());
        return;
    }
    // GTK owns the signals the terminal sends, and the focus: no SDL window is ever made.
    sdl->set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->set_hint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (sdl->init_subsystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "velkor2: no gamepads: %s\n", sdl->get_error());
        return;
    }
    pads_->sdl = sdl;
    pads_->running = true;
    pads_->SchedulePolls();
}

Gamepads::~Gamepads() {
    if (!pads_->running) return;
    if (pads_->poll_source != 0) g_source_remove(pads_->poll_source);
    const SdlCalls& sdl = *pads_->sdl;
    for (const auto& [id, pad] : pads_->open)
        sdl.controller_close(pad.controller);
    sdl.quit_subsystem(SDL_INIT_GAMECONTROLLER);
    // The last user of SDL in the process lets go of what SDL keeps beside its subsystems.
    if (sdl.was_init(SDL_INIT_EVERYTHING) == 0) sdl.quit();
}

void Gamepads::Poll() {
    if (pads_->running) pads_->Poll();
}
