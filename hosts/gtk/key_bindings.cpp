/*
 * Turns the [keys] settings into two tables, one indexed by key code and one by pad button, that
 * hold the code the game hears. Bind fills local tables while it checks each name, with a parallel
 * pair remembering which game key took a slot, and assigns the members only after the last entry,
 * so a refused setting leaves them as they were. A zero slot means not bound, so no game key may
 * have the code 0.
 */
#include "hosts/gtk/key_bindings.h"

#include <algorithm>
#include <sstream>

#include <gdk/gdk.h>

#include "hosts/gtk/key_codes.h"

namespace {

const struct {
    const char* name;
    std::uint8_t code;
} GAME_KEYS[] = {{"up", 0x26},    {"down", 0x28}, {"left", 0x25}, {"right", 0x27},
                 {"start", 0x0D}, {"x", 0x58},    {"z", 0x5A}};

}  // namespace

bool KeyBindings::Bind(const std::vector<std::pair<std::string, std::string>>& keys,
                       std::string* error) {
    std::array<std::uint8_t, 256> bound{};
    std::array<const char*, 256> bound_by{};
    std::array<std::uint8_t, PAD_BUTTONS> pad{};
    std::array<const char*, PAD_BUTTONS> pad_bound_by{};
    for (const auto& [game_key, names] : keys) {
        const auto* row = std::find_if(std::begin(GAME_KEYS), std::end(GAME_KEYS),
                                       [&](const auto& known) { return game_key == known.name; });
        if (row == std::end(GAME_KEYS)) {
            *error =
                "[keys] has no game key '" + game_key + "' (up, down, left, right, start, x, z)";
            return false;
        }
        // With up set to "w pad:dpup", bound[0x57] and pad[11] both become 0x26. An empty value
        // binds nothing and is no error.
        std::istringstream words(names);
        std::string name;
        while (words >> name) {
            std::uint8_t* slot = nullptr;
            const char** slot_by = nullptr;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (name.rfind("pad:", 0) == 0) {
                const auto* button =
                    std::find_if(std::begin(PAD_BUTTON_NAMES), std::end(PAD_BUTTON_NAMES),
                                 [&](const char* known) { return name.substr(4) == known; });
                if (button == std::end(PAD_BUTTON_NAMES)) {
                    *error = "[keys] " + game_key + ": no pad button '" + name.substr(4) +
                             "' (a, b, x, y, back, guide, start, leftstick, rightstick, "
                             "leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright)";
                    return false;
                }
                slot = &pad[button - std::begin(PAD_BUTTON_NAMES)];
                slot_by = &pad_bound_by[button - std::begin(PAD_BUTTON_NAMES)];
            } else {
                const guint keyval = gdk_keyval_from_name(name.c_str());
                // A name has no modifiers, so one keyval serves as both arguments. An unknown name
                // and a key without a code both end as 0 and get the same message.
                const int code = keyval == GDK_KEY_VoidSymbol ? 0 : VirtualKeyCode(keyval, keyval);
                if (code == 0) {
                    *error = "[keys] " + game_key + ": no key named '" + name + "'";
                    return false;
                }
                slot = &bound[code];
                slot_by = &bound_by[code];
            }
            // Slots go by code, not by name: Up and KP_Up share 0x26, so they cannot play two game
            // keys. A slot named twice for the same game key is refused as well.
            if (*slot_by != nullptr) {
                *error = "[keys] " + name + " is bound to both " + *slot_by + " and " + game_key;
                return false;
            }
            *slot_by = row->name;
            *slot = row->code;
        }
    }
    bound_ = bound;
    pad_ = pad;
    return true;
}
