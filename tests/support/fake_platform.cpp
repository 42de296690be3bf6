/*
 * Stands in for the platform by routing its calls through one shared record, fake_platform. A test
 * sets the keyboard and client surface there, runs the game code, then reads back what was
 * recorded. Nothing here resets the record, so its state carries over between uses.
 */
#include "tests/support/fake_platform.h"

#include <cstring>

#include "winapi/client_size.h"

FakePlatform fake_platform;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    // Only whether the rectangle was null is kept, not its bounds.
    fake_platform.invalidations.push_back({window, rect == nullptr, erase});
    return TRUE;
}

BOOL GetKeyboardState(BYTE* key_state) {
    if (fake_platform.keyboard_fails) {
        // A failed call may leave anything in the buffer; the game must not trust it.
        std::memset(key_state, 0xFF, 256);
        return FALSE;
    }
    std::memcpy(key_state, fake_platform.keyboard, 256);
    return TRUE;
}

HDC GetDC(HWND) {
    return fake_platform.client;
}

int ReleaseDC(HWND, HDC) {
    return 1;
}

HDC BeginPaint(HWND, PAINTSTRUCT* paint) {
    ++fake_platform.paints;
    *paint = PAINTSTRUCT{fake_platform.client, FALSE, RECT{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT}};
    return fake_platform.client;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    fake_platform.quit_code = exit_code;
}
