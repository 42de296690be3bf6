// The Linux paint benchmark's frame painted by the real GDI of the system it runs on (under
// Wine, Wine's): the game's own PaintFrame into a shown window, against a plain copy of two
// client-area frames, in interleaved rounds. Prints the medians in microseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/game_state.h"
#include "render/drawing_surfaces.h"
#include "render/render.h"

namespace {

constexpr int CLIENT_WIDTH = 592;
constexpr int CLIENT_HEIGHT = 660;
constexpr int ROUNDS = 7;
constexpr int PAINTS = 500;

double Now(double tick) {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * tick;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lets the window system take what the paints drew, outside the timed part.
void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

}  // namespace

int main() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = instance;
    window_class.lpszClassName = "PaintBenchmark";
    RegisterClassA(&window_class);
    RECT frame{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "PaintBenchmark", "paint benchmark", WS_OVERLAPPEDWINDOW, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "paint benchmark: no window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    LoadAssets(window, instance);
    if (surfaces.back_dc == nullptr) {
        std::fprintf(stderr, "paint benchmark: the bitmaps did not load\n");
        return 1;
    }
    // The same frame as the Linux benchmark's.
    game.game_started = 1;
    game.time_limit = 4000;
    game.scroll_offset = 500;
    game.ball_y = 400;

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double tick = 1e6 / static_cast<double>(frequency.QuadPart);
    const std::size_t frame_words = std::size_t{CLIENT_WIDTH} * CLIENT_HEIGHT;
    std::vector<DWORD> from(2 * frame_words, 0x00FF0000), to(2 * frame_words);
    std::vector<double> paint, copy;
    for (int round = 0; round < ROUNDS; ++round) {
        double start = Now(tick);
        for (int n = 0; n < PAINTS; ++n) {
            InvalidateRect(window, nullptr, FALSE);
            PaintFrame(window);
        }
        paint.push_back((Now(tick) - start) / PAINTS);
        Pump();
        start = Now(tick);
        for (int n = 0; n < PAINTS; ++n) {
            std::memcpy(to.data(), from.data(), frame_words * sizeof(DWORD));
            std::memcpy(to.data() + frame_words, from.data() + frame_words,
                        frame_words * sizeof(DWORD));
        }
        copy.push_back((Now(tick) - start) / PAINTS);
    }
    std::printf("system GDI: paint %.1f us, two-frame copy %.1f us (medians of %d rounds)\n",
                Median(paint), Median(copy), ROUNDS);
    ReleaseAssets();
    DestroyWindow(window);
    return to[frame_words] == from[frame_words] ? 0 : 1;
}
