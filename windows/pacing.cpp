// Windows pacing: one loop tick (and the paint it asks for) per display refresh, unless the
// player starts the game with the word --unpaced for the original as-fast-as-possible timing.
#include "pacing/tick_slot.h"

#include <windows.h>

#include "windows/command_line.h"

namespace {

enum class PaceMode { Unchosen, Unpaced, Compositor, FrameTimer };

using DwmFlushCall = HRESULT(WINAPI*)();
using DwmIsCompositionEnabledCall = HRESULT(WINAPI*)(BOOL*);

PaceMode mode = PaceMode::Unchosen;
DwmFlushCall dwm_flush = nullptr;
LONGLONG counts_per_second = 0;
LONGLONG counts_per_frame = 0;
LONGLONG next_slot = 0;

// dwmapi.dll is looked up at run time so the game still starts where it does not exist.
bool FindCompositor() {
    HMODULE dwmapi = LoadLibraryA("dwmapi.dll");
    if (dwmapi == nullptr) return false;
    auto is_enabled = reinterpret_cast<DwmIsCompositionEnabledCall>(
        reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmIsCompositionEnabled")));
    dwm_flush =
        reinterpret_cast<DwmFlushCall>(reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmFlush")));
    BOOL enabled = FALSE;
    if (is_enabled == nullptr || dwm_flush == nullptr || FAILED(is_enabled(&enabled)) || !enabled) {
        FreeLibrary(dwmapi);
        dwm_flush = nullptr;
        return false;
    }
    return true;
}

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void StartFrameTimer() {
    HDC screen = GetDC(nullptr);
    int refresh = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    // 0 and 1 mean the hardware's default rate, which the system does not tell.
    if (refresh <= 1) refresh = 60;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counts_per_second = frequency.QuadPart;
    counts_per_frame = counts_per_second / refresh;
    // Sleep in whole milliseconds instead of the default 15.6 ms steps, for the rest of the
    // process.
    timeBeginPeriod(1);
    next_slot = Now();
}

void ChooseMode() {
    if (CommandLineHasWord(GetCommandLineA(), "--unpaced")) {
        mode = PaceMode::Unpaced;
    } else if (FindCompositor()) {
        mode = PaceMode::Compositor;
    } else {
        mode = PaceMode::FrameTimer;
        StartFrameTimer();
    }
}

void WaitForNextFrame() {
    next_slot += counts_per_frame;
    LONGLONG now = Now();
    // After a stall (a menu held open, the window dragged) start afresh instead of catching up.
    if (next_slot < now - counts_per_frame) next_slot = now;
    while (now < next_slot) {
        Sleep(static_cast<DWORD>((next_slot - now) * 1000 / counts_per_second));
        now = Now();
    }
}

}  // namespace

void WaitForTickSlot() {
    if (mode == PaceMode::Unchosen) ChooseMode();
    if (mode == PaceMode::Compositor) {
        // Composition can be switched off while the game runs; then fall back to the timer.
        if (FAILED(dwm_flush())) {
            mode = PaceMode::FrameTimer;
            StartFrameTimer();
        }
    } else if (mode == PaceMode::FrameTimer) {
        WaitForNextFrame();
    }
}
