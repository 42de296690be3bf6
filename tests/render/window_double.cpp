/*
 * Replaces the window calls of Win32 with functions that ignore the window handle and share one
 * global, window_double: they hand out its surface and count or store what they are told.
 */
#include "tests/render/window_double.h"

#include <cstring>

#include "platform/client_size.h"

WindowDouble window_double;
HINSTANCE instance_handle = nullptr;

HDC GetDC(HWND) {
    return window_double.client;
}
int ReleaseDC(HWND, HDC) {
    return 1;
}

HDC BeginPaint(HWND, PAINTSTRUCT* paint) {
    ++window_double.paints;
    *paint = PAINTSTRUCT{window_double.client, FALSE, RECT{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT}};
    return window_double.client;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return TRUE;
}

BOOL InvalidateRect(HWND, const RECT*, BOOL) {
    ++window_double.invalidations;
    return TRUE;
}

BOOL GetKeyboardState(BYTE* key_state) {
    // All 256 entries are cleared, so no key reads as down or toggled.
    std::memset(key_state, 0, 256);
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    window_double.quit_code = exit_code;
}
