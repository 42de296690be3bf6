// The few system objects the window class asks for. The layer draws no icon or cursor of its
// own, so those are only distinct handles the class can hold.
#include "winapi/window_layer.h"

namespace {

struct StockBrush {
    int id;
    std::uint32_t rgb;
};

constexpr WORD SYSTEM_APPLICATION_ICON = 32512;
// The program's own icon in resources/velkor2.rc; the desktop window shows its icon by name.
constexpr WORD PROGRAM_ICON = 103;
constexpr WORD SYSTEM_ARROW_CURSOR = 32512;

const StockBrush STOCK_BRUSHES[] = {{WHITE_BRUSH, 0x00FFFFFF}};
char application_icon;
char program_icon;
char arrow_cursor;

bool IsSystemName(LPCSTR name, WORD id) {
    return name == MAKEINTRESOURCEA(id);
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != nullptr && IsSystemName(name, PROGRAM_ICON))
        return reinterpret_cast<HICON>(&program_icon);
    if (instance != nullptr || !IsSystemName(name, SYSTEM_APPLICATION_ICON)) return nullptr;
    return reinterpret_cast<HICON>(&application_icon);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance != nullptr || !IsSystemName(name, SYSTEM_ARROW_CURSOR)) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrow_cursor);
}

HGDIOBJ GetStockObject(int object) {
    for (const StockBrush& brush : STOCK_BRUSHES)
        if (brush.id == object) return const_cast<StockBrush*>(&brush);
    return nullptr;
}

bool StockBrushColour(HBRUSH brush, std::uint32_t* rgb) {
    for (const StockBrush& stock : STOCK_BRUSHES) {
        if (reinterpret_cast<const void*>(brush) == &stock) {
            *rgb = stock.rgb;
            return true;
        }
    }
    return false;
}
