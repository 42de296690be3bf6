#include "hosts/gtk/host_screens.h"

#include <pango/pangocairo.h>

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
    // The way to the options from here.
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, bar_height / 5 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, "F2: options / 設定", -1);
    int text_width = 0;
    pango_layout_get_pixel_size(layout, &text_width, nullptr);
    cairo_move_to(cairo, x - text_width / 2.0, y + bar_height * 1.3);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
}

}  // namespace

void HostScreens::Draw(cairo_t* cairo, double left, double top, double width, double height) const {
    if (options_.IsOpen())
        options_.Draw(cairo, left, top, width, height);
    else if (paused_)
        DrawPauseMark(cairo, left, top, width, height);
}
