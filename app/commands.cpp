#include "app/commands.h"

#include "game/game.h"

LRESULT HandleCommand(HWND window, WPARAM wparam) {
    const unsigned command = wparam & 0xFFFF;
    switch (command) {
        case CMD_QUIT:
            DestroyWindow(window);
            break;
        case CMD_RESET:
            ResetRun();
            break;
        case CMD_LEVEL1:
        case CMD_LEVEL2:
        case CMD_LEVEL3:
            if (game.game_started == 0) game.speed_divisor = LEVEL_DIVISORS[command - CMD_LEVEL1];
            break;
        default:
            break;
    }
    // Every command repaints, whatever it was; after Quit the window is gone and this does nothing.
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}
