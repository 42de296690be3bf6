#include "tests/game/platform_double.h"

#include <algorithm>
#include <cstring>

PlatformDouble platform_double;

void ResetPlatformDouble() {
    platform_double.invalidations.clear();
    std::fill(std::begin(platform_double.keyboard), std::end(platform_double.keyboard), BYTE{0});
    platform_double.keyboard_fails = false;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    platform_double.invalidations.push_back({window, rect == nullptr, erase});
    return TRUE;
}

BOOL GetKeyboardState(BYTE* key_state) {
    if (platform_double.keyboard_fails) {
        // A failed call may leave anything in the buffer; the game must not trust it.
        std::memset(key_state, 0xFF, 256);
        return FALSE;
    }
    std::memcpy(key_state, platform_double.keyboard, 256);
    return TRUE;
}
