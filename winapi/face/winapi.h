// The window, message and drawing services the game uses, as our own layer provides them on
// Linux. The game's source calls them by their Windows names so that one source serves both
// builds; the types behind the handles are ours.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ATOM = WORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using HANDLE = void*;
using HGDIOBJ = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Only declared here, so the handles built on them are distinct pointer types and an HBITMAP
// passed as an HDC does not compile. HGDIOBJ is void*, so turning one back into a specific handle
// takes a cast. A GDI handle's value is a packed slot number and generation, not an address, and
// must not be dereferenced.
struct PlatformWindow;
struct PlatformModule;
struct GdiDC;
struct GdiBitmap;
struct GdiBrush;
struct PlatformIcon;
struct PlatformCursor;
struct PlatformMenu;

using HWND = PlatformWindow*;
using HINSTANCE = PlatformModule*;
using HDC = GdiDC*;
using HBITMAP = GdiBitmap*;
using HBRUSH = GdiBrush*;
using HICON = PlatformIcon*;
using HCURSOR = PlatformCursor*;
using HMENU = PlatformMenu*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    LONG left, top, right, bottom;
};

// Holds just the four arguments a WNDPROC takes, in their order; the time and cursor position that
// Windows also keeps in a MSG are absent.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// A numeric resource or system-object identifier passed where a name is expected.
#define MAKEINTRESOURCEA(id) \
    (reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id))))

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;

// Virtual-key codes the game reads.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
// The ten keypad codes run without a gap, so digit d is VK_NUMPAD0 + d: 7 gives 0x60 + 7 = 0x67.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;

// Window styles, show commands and message polling.
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int SW_SHOWDEFAULT = 10;
constexpr UINT PM_REMOVE = 0x0001;

// System objects.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// The same number as IDI_APPLICATION: only the function it is passed to, LoadCursorA or LoadIconA,
// tells the two apart.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
constexpr int WHITE_BRUSH = 0;

// Images and raster operations.
constexpr UINT IMAGE_BITMAP = 0;
// LoadImageA ignores its flags argument, so a picture keeps its 4-bit indices and palette whether
// or not this is passed.
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr DWORD SRCCOPY = 0x00CC0020;
// With SRCPAINT this draws a picture with holes. ANDing a mask keeps the destination where the
// mask is white and blackens it where it is black; ORing a picture that is black outside its shape
// then fills only the blackened part. BitBlt accepts SRCCOPY and these two, and returns FALSE for
// other codes.
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCPAINT = 0x00EE0086;

// Window class, window and message queue.
ATOM RegisterClassA(const WNDCLASSA* window_class);
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL ShowWindow(HWND window, int show_command);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);
BOOL PeekMessageA(MSG* msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WaitMessage();
void PostQuitMessage(int exit_code);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL GetKeyboardState(BYTE* key_state);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Bitmaps, memory surfaces and copies.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
// The new context holds a shared 1x1 bitmap until SelectObject gives it another, so copies made
// before that are clipped to a single pixel.
HDC CreateCompatibleDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Copies are clipped to both surfaces: x = -5, source_x = 0 and width = 20 become x = 0, source_x
// = 5 and width = 15. A copy with nothing left still returns TRUE. The destination must be a
// 32-bit surface; a loaded 4-bit picture can only be a source.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD rop);
BOOL DeleteDC(HDC dc);
// Freeing a slot advances its generation, so a handle kept from before is reported as already
// freed even when the slot holds a new object.
BOOL DeleteObject(HGDIOBJ object);
