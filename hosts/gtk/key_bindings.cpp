#include "hosts/gtk/key_bindings.h"

#include <algorithm>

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
    for (const auto& [game_key, key_name] : keys) {
        const auto* row = std::find_if(std::begin(GAME_KEYS), std::end(GAME_KEYS),
                                       [&](const auto& known) { return game_key == known.name; });
        if (row == std::end(GAME_KEYS)) {
            *error =
                "[keys] has no game key '" + game_key + "' (up, down, left, right, start, x, z)";
            return false;
        }
        const guint keyval = gdk_keyval_from_name(key_name.c_str());
        const int code = keyval == GDK_KEY_VoidSymbol ? 0 : VirtualKeyCode(keyval, keyval);
        if (code == 0) {
            *error = "[keys] " + game_key + ": no key named '" + key_name + "'";
            return false;
        }
        if (bound_by[code] != nullptr) {
            *error =
                "[keys] " + key_name + " is bound to both " + bound_by[code] + " and " + game_key;
            return false;
        }
        bound_by[code] = row->name;
        bound[code] = row->code;
    }
    bound_ = bound;
    return true;
}
