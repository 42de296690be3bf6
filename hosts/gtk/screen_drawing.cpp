/*
 * Darkens the picture and writes text over it with Pango. A ScreenText keeps one layout for its
 * lifetime: Write and Width each put their own text in it, while the font and the wrap width stay.
 */
#include "hosts/gtk/screen_drawing.h"

void DimPicture(cairo_t* cairo, double left, double top, double width, double height,
                double alpha) {
    cairo_set_source_rgba(cairo, 0, 0, 0, alpha);
    cairo_rectangle(cairo, left, top, width, height);
    cairo_fill(cairo);
}

ScreenText::ScreenText(cairo_t* cairo, double size, bool bold)
    : cairo_(cairo), layout_(pango_cairo_create_layout(cairo)) {
    PangoFontDescription* font = pango_font_description_from_string(bold ? "Sans Bold" : "Sans");
    // An absolute size is in device units, not points, so the screen's DPI setting does not change
    // it; PANGO_SCALE turns 12.4 pixels into 12697.6 Pango units.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
}

ScreenText::~ScreenText() {
    g_object_unref(layout_);
}

void ScreenText::WrapAt(double width) {
    pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
}

void ScreenText::Write(const std::string& text, double x, double y) {
    pango_layout_set_text(layout_, text.c_str(), -1);
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout_);
}

double ScreenText::Width(const std::string& text) {
    pango_layout_set_text(layout_, text.c_str(), -1);
    int width = 0;
    pango_layout_get_pixel_size(layout_, &width, nullptr);
    return width;
}
