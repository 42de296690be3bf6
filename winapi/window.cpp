// Window classes, the window itself, its invalid area and painting.
#include <memory>
#include <string>
#include <vector>

#include "winapi/gdi/client_surface.h"
#include "winapi/window_layer.h"

namespace {

struct WindowClass {
    // A copy, so the caller's string need not outlive the registration.
    std::string name;
    WNDPROC procedure;
    HBRUSH background;
};

std::vector<WindowClass> classes;
// Kept until the process ends, so a handle of a destroyed window never dangles.
std::vector<std::unique_ptr<PlatformWindow>> windows;

// The match is exact, letter case included. The result points into the vector, so it holds only
// until the next registration or reset.
const WindowClass* FindClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    for (const WindowClass& window_class : classes)
        if (window_class.name == name) return &window_class;
    return nullptr;
}

}  // namespace

bool WindowAlive(HWND window) {
    return window != nullptr && window->alive;
}

HWND MainWindow() {
    for (const auto& window : windows)
        if (window->alive) return window.get();
    return nullptr;
}

HWND InvalidWindow() {
    for (const auto& window : windows)
        if (window->alive && window->invalid) return window.get();
    return nullptr;
}

// Surfaces go first, while their windows still exist to name them. No WM_DESTROY is sent and the
// host is not told; window handles from before are invalid afterwards.
void ResetWindowLayer() {
    for (const auto& window : windows)
        if (window->alive) DestroyClientSurface(window->surface);
    windows.clear();
    classes.clear();
    ResetMessageQueue();
}

// Returns the class's place in order of registration, counted from 1, which leaves 0 to mean
// failure: a missing name or procedure, or a name already taken.
ATOM RegisterClassA(const WNDCLASSA* window_class) {
    if (window_class == nullptr || window_class->lpfnWndProc == nullptr ||
        window_class->lpszClassName == nullptr || FindClass(window_class->lpszClassName) != nullptr)
        return 0;
    classes.push_back(
        {window_class->lpszClassName, window_class->lpfnWndProc, window_class->hbrBackground});
    return static_cast<ATOM>(classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD, int, int, int, int, HWND, HMENU,
                     HINSTANCE, LPVOID) {
    const WindowClass* window_class = FindClass(class_name);
    if (window_class == nullptr) return nullptr;
    // Made before the window, so that a failure here leaves nothing in the list to undo.
    HDC surface = CreateClientSurface(CLIENT_WIDTH, CLIENT_HEIGHT);
    if (surface == nullptr) return nullptr;

    auto created = std::make_unique<PlatformWindow>();
    created->procedure = window_class->procedure;
    created->background = window_class->background;
    created->surface = surface;
    // A new window is wholly invalid, its background still to be erased.
    created->invalid = true;
    created->erase_pending = true;
    HWND window = created.get();
    // Listed before WM_CREATE is sent, so that MainWindow already finds it while the procedure
    // runs. The window is allocated on its own, so its handle stays good when the vector grows.
    windows.push_back(std::move(created));

    CurrentHost().WindowCreated(title != nullptr ? title : "", CLIENT_WIDTH, CLIENT_HEIGHT);
    // A result of -1 refuses the window. DestroyWindow still sends WM_DESTROY and tells the host,
    // which has already heard of the creation.
    if (CallWindowProcedure(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL ShowWindow(HWND window, int) {
    if (!WindowAlive(window)) return FALSE;
    BOOL was_visible = window->shown ? TRUE : FALSE;
    if (!window->shown) {
        // Set before the calls below, so that a ShowWindow made from inside the procedure does not
        // announce the window twice.
        window->shown = true;
        CurrentHost().WindowShown();
        // Showing the window makes ours the active application.
        CallWindowProcedure(window, WM_ACTIVATEAPP, 1, 0);
    }
    return was_visible;
}

BOOL UpdateWindow(HWND window) {
    if (!WindowAlive(window)) return FALSE;
    // Goes straight to the procedure, past the queue. The invalid flag is left to BeginPaint, so a
    // procedure that skips it will be asked to paint again.
    if (window->invalid) CallWindowProcedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    if (!WindowAlive(window) || window->destroying) return FALSE;
    // WM_DESTROY arrives while the window is still alive and its surface usable; this flag turns
    // away a second DestroyWindow made from there.
    window->destroying = true;
    CallWindowProcedure(window, WM_DESTROY, 0, 0);
    window->alive = false;
    window->invalid = false;
    DestroyClientSurface(window->surface);
    window->surface = nullptr;
    CurrentHost().WindowDestroyed();
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM) {
    if (!WindowAlive(window)) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        // Here wparam carries the surface to fill. Returning 0 for a brush that is not a stock one
        // tells BeginPaint that the background is still unerased.
        case WM_ERASEBKGND: {
            std::uint32_t rgb = 0;
            if (!StockBrushColour(window->background, &rgb)) return 0;
            FillClientSurface(reinterpret_cast<HDC>(wparam), rgb);
            return 1;
        }
        case WM_PAINT: {
            // Unpainted, the window would stay invalid and ask again at every poll.
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return 0;
    }
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
    // Always the whole client area: the game never asks for less.
    if (!WindowAlive(window)) return FALSE;
    window->invalid = true;
    // A pending erase is only ever added here: a later call with erase FALSE does not cancel it.
    if (erase) window->erase_pending = true;
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!WindowAlive(window) || paint == nullptr) return nullptr;
    bool erase = window->erase_pending;
    // Both flags are cleared before the erase message goes out, so an InvalidateRect made while it
    // is handled survives and brings another paint.
    window->invalid = false;
    window->erase_pending = false;
    paint->hdc = window->surface;
    paint->fErase = FALSE;
    paint->rcPaint = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    if (erase) {
        LRESULT erased = CallWindowProcedure(window, WM_ERASEBKGND,
                                             reinterpret_cast<WPARAM>(window->surface), 0);
        // TRUE means the erase is left to the caller, because the procedure answered 0; it stays
        // FALSE when no erase was due.
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    return window->surface;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    if (!WindowAlive(window)) return FALSE;
    CurrentHost().PaintEnded(window->surface);
    return TRUE;
}

// Hands out the window's one surface each time, so ReleaseDC has nothing to free and just checks
// that the handle matches.
HDC GetDC(HWND window) {
    return WindowAlive(window) ? window->surface : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
    return WindowAlive(window) && dc == window->surface ? 1 : 0;
}
