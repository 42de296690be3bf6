// Our window layer's own view of its windows, shared by its few files.
#pragma once

#include <cstdint>

#include "winapi/client_size.h"
#include "winapi/face/winapi.h"
#include "winapi/host.h"

struct PlatformWindow {
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    HDC surface = nullptr;
    bool alive = true;
    bool destroying = false;
    bool shown = false;
    bool invalid = false;
    bool erase_pending = false;
};

Host& CurrentHost();

// Calls the window's procedure and tells the host once it has returned.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                            bool loop_tick = false);
bool WindowAlive(HWND window);
// The first window still alive, or nullptr.
HWND MainWindow();
// The first live window with an invalid client area, or nullptr.
HWND InvalidWindow();
// Background colour of a brush from GetStockObject; false for any other brush.
bool StockBrushColour(HBRUSH brush, std::uint32_t* rgb);

// Forgets every class, window, queued message, counter and held key, as a new process would
// start: for the page's next game, the tests and the fuzz targets.
void ResetWindowLayer();
void ResetMessageQueue();
