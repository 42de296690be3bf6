#include "app/commands.h"

#include "game/game.h"

LRESULT HandleCommand(HWND window, WPARAM wparam) {
    switch (wparam & 0xFFFF) {
        case CMD_QUIT:
            DestroyWindow(window);
            break;
        case CMD_RESET:
            ResetRun();
            break;
        case CMD_LEVEL1:
            if (game.game_started == 0) game.speed_divisor = 3;
            break;
        case CMD_LEVEL2:
            if (game.game_started == 0) game.speed_divisor = 2;
            break;
        case CMD_LEVEL3:
            if (game.game_started == 0) game.speed_divisor = 1;
            break;
        default:
            break;
    }
    // Every command repaints, whatever it was; after Quit the window is gone and this does nothing.
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}
