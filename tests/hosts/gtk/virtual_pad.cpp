/*
 * Makes a joystick inside SDL and plays its buttons and axes by hand. Plug attaches and opens it,
 * the setters act on the open handle, and Unplug closes and detaches it, doing nothing when none
 * is open.
 */
#include "tests/hosts/gtk/virtual_pad.h"

namespace {

// The standard buttons, A to the d-pad, and the six axes, in SDL's order: SDL maps each to its
// own.
constexpr int BUTTONS = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int AXES = SDL_CONTROLLER_AXIS_MAX;

}  // namespace

bool VirtualPad::Plug(std::string* error, bool with_mapping) {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = with_mapping ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    description.naxes = AXES;
    description.nbuttons = BUTTONS;
    // One bit for each control, all set: six axes give 0x3F.
    description.button_mask = (1u << BUTTONS) - 1;
    description.axis_mask = (1u << AXES) - 1;
    description.name = "Velkor2 test pad";
    const int device = SDL_JoystickAttachVirtualEx(&description);
    if (device >= 0) joystick_ = SDL_JoystickOpen(device);
    if (joystick_ == nullptr) *error = SDL_GetError();
    return joystick_ != nullptr;
}

void VirtualPad::Unplug() {
    if (joystick_ == nullptr) return;
    // Read while the handle is still open. Detaching wants a device index, which can shift as
    // devices come and go, so the loop finds the present one by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) != id) continue;
        SDL_JoystickDetachVirtual(device);
        return;
    }
}

void VirtualPad::SetButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::SetAxis(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
}
