// The host's own screens over the game's picture, which the game never hears of: the pause
// mark now; a screen of options or of records is shown from here too.
#pragma once

#include <cairo.h>

class HostScreens {
  public:
    bool Paused() const { return paused_; }
    void TogglePause() { paused_ = !paused_; }

    // Over the picture, which lies at (left, top) and is width x height on the widget.
    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

  private:
    bool paused_ = false;
};
