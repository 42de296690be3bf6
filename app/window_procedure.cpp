/*
 * Routes each window message to its handler and leaves the rest to DefWindowProcA. The assets
 * follow the window's life, loaded at WM_CREATE and released at WM_DESTROY.
 */
#include "app/commands.h"
#include "app/instance_handle.h"
#include "app/shell.h"
#include "game/game.h"
#include "render/render.h"

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            LoadAssets(window, instance_handle);
            // Zero lets the creation go on; -1 would make CreateWindowExA return null and WinMain
            // end.
            return 0;
        case WM_DESTROY:
            ReleaseAssets();
            return 0;
        case WM_PAINT:
            PaintFrame(window);
            return 0;
        case WM_ACTIVATEAPP:
            return HandleActivation(wparam);
        case WM_KEYDOWN:
            HandleKeyDown(wparam);
            return 0;
        case WM_COMMAND:
            return HandleCommand(window, wparam);
        case WM_TIMER:
            // Whatever its source or timer id, a timer message is one game tick.
            GameTick(window);
            return 0;
        default:
            return DefWindowProcA(window, message, wparam, lparam);
    }
}
