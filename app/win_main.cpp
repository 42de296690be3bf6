/*
 * Registers the window class, opens the game window and runs the message loop. Waiting messages
 * are handled first; with none waiting, the loop ticks the game while game.app_active is 1 and
 * otherwise sleeps until a message arrives.
 */
#include "app/instance_handle.h"
#include "app/shell.h"
#include "game/game_state.h"
#include "pacing/tick_slot.h"
#include "resources/resource_ids.h"

HINSTANCE instance_handle = nullptr;

namespace {
constexpr char CLASS_NAME[] = "Window_Sample";
}  // namespace

LRESULT HandleActivation(WPARAM wparam) {
    // Stored whole: the loop ticks only while it is exactly 1.
    game.app_active = static_cast<int32_t>(wparam);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
    WNDCLASSA window_class = {};
    window_class.style = 0;
    window_class.lpfnWndProc = WndProc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ICON_RESOURCE));
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszMenuName = MAKEINTRESOURCEA(MENU_RESOURCE);
    window_class.lpszClassName = CLASS_NAME;
    if (RegisterClassA(&window_class) == 0) return 0;

    // Must come before CreateWindowExA, which sends WM_CREATE before it returns: WndProc then
    // already passes this handle to LoadAssets.
    instance_handle = instance;

    HWND window = CreateWindowExA(WS_EX_TOPMOST, CLASS_NAME, "Velkor2", WS_OVERLAPPEDWINDOW, 100,
                                  10, 600, 705, nullptr, nullptr, instance, nullptr);
    // Without a window there is nothing to run; end as a failed registration does.
    if (window == nullptr) return 0;

    ShowWindow(window, show_command);
    UpdateWindow(window);

    MSG message = {};
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessageA returns nonzero for WM_QUIT too, unlike GetMessage, so the loop has to
            // test for it itself.
            if (message.message == WM_QUIT) break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (game.app_active == 1) {
            WaitForTickSlot();
            // Sent, not posted: WndProc runs the tick before this returns, so ticks cannot pile up
            // in the queue.
            SendMessageA(window, WM_TIMER, 0, 0);
        } else {
            WaitMessage();
        }
    }
    return static_cast<int>(message.wParam);
}
