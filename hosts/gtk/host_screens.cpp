#include "hosts/gtk/host_screens.h"

namespace {

void DrawPauseMark(cairo_t* cairo, double left, double top, double width, double height) {
    cairo_set_source_rgba(cairo, 0, 0, 0, 0.5);
    cairo_rectangle(cairo, left, top, width, height);
    cairo_fill(cairo);
    // Two bars, as on a player's pause button.
    const double bar_height = height / 6;
    const double bar_width = bar_height / 3;
    const double x = left + width / 2;
    const double y = top + (height - bar_height) / 2;
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, x - bar_width * 1.5, y, bar_width, bar_height);
    cairo_rectangle(cairo, x + bar_width * 0.5, y, bar_width, bar_height);
    cairo_fill(cairo);
}

}  // namespace

void HostScreens::Draw(cairo_t* cairo, double left, double top, double width, double height) const {
    if (paused_) DrawPauseMark(cairo, left, top, width, height);
}
