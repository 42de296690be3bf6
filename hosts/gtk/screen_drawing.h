// What the host's screens draw alike over the game's picture.
#pragma once

#include <string>

#include <pango/pangocairo.h>

// The picture at (left, top), width x height, darkened under a screen by `alpha` of black.
void DimPicture(cairo_t* cairo, double left, double top, double width, double height, double alpha);

// A screen's lines, laid out by Pango so that Japanese shows as well as English.
class ScreenText {
  public:
    // Letters `size` pixels high.
    ScreenText(cairo_t* cairo, double size, bool bold = false);
    ~ScreenText();
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;

    // Lines wider than `width` wrap from now on.
    void WrapAt(double width);
    // In the source colour, the top left at (x, y).
    void Write(const std::string& text, double x, double y);
    double Width(const std::string& text);

  private:
    cairo_t* cairo_;
    PangoLayout* layout_;
};
