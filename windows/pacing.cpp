// Windows pacing: loop ticks at a fixed rate on the performance counter, released at the
// display's refresh where the compositor offers a wait for it (DwmFlush), else on a timer.
#include "windows/pacing.h"

#include <windows.h>

#include <optional>

#include "pacing/tick_schedule.h"
#include "pacing/tick_slot.h"
#include "windows/replay_host.h"

namespace {

using DwmFlushCall = HRESULT(WINAPI*)();
using DwmIsCompositionEnabledCall = HRESULT(WINAPI*)(BOOL*);

// A flush that returns this many times in a row within half a millisecond waits for no
// refresh (no compositor behind it): the timer waits instead.
constexpr int QUICK_FLUSHES_ALLOWED = 3;

bool unpaced = false;
int ticks_per_second = DEFAULT_TICKS_PER_SECOND;
std::optional<TickSchedule> schedule;
LONGLONG counts_per_second = 0;
int banked_ticks = 0;  // due already, not sent yet
DwmFlushCall dwm_flush = nullptr;
int quick_flushes = 0;

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// dwmapi.dll is looked up at run time so the game still starts where it does not exist.
void FindCompositor() {
    HMODULE dwmapi = LoadLibraryA("dwmapi.dll");
    if (dwmapi == nullptr) return;
    auto is_enabled = reinterpret_cast<DwmIsCompositionEnabledCall>(
        reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmIsCompositionEnabled")));
    auto flush =
        reinterpret_cast<DwmFlushCall>(reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmFlush")));
    BOOL enabled = FALSE;
    if (is_enabled == nullptr || flush == nullptr || FAILED(is_enabled(&enabled)) || !enabled) {
        FreeLibrary(dwmapi);
        return;
    }
    dwm_flush = flush;
}

void StartSchedule() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counts_per_second = frequency.QuadPart;
    FindCompositor();
    // Sleep in whole milliseconds instead of the default 15.6 ms steps, for the rest of the
    // process.
    timeBeginPeriod(1);
    schedule.emplace(ticks_per_second, counts_per_second, Now());
}

void WaitForRefreshOrTick() {
    if (dwm_flush != nullptr) {
        LONGLONG before = Now();
        // Composition can be switched off while the game runs; then the timer waits.
        if (SUCCEEDED(dwm_flush())) {
            quick_flushes = Now() - before < counts_per_second / 2000 ? quick_flushes + 1 : 0;
            if (quick_flushes < QUICK_FLUSHES_ALLOWED) return;
        }
        dwm_flush = nullptr;
    }
    LONGLONG wait = schedule->NextDue() - Now();
    if (wait > 0) Sleep(static_cast<DWORD>(wait * 1000 / counts_per_second));
}

}  // namespace

void ChoosePacing(bool unpaced_loop, int speed) {
    unpaced = unpaced_loop;
    ticks_per_second = speed;
}

void WaitForTickSlot() {
    if (!unpaced) {
        if (!schedule) StartSchedule();
        if (banked_ticks == 0) {
            int due = 0;
            while ((due = schedule->TakeDue(Now())) == 0)
                WaitForRefreshOrTick();
            banked_ticks = due;
        }
        --banked_ticks;
    }
    NoteLoopTick();
}
