// The host's own screens over the game's picture, which the game never hears of: the pause
// mark and the options screen; a screen of records is shown from here too.
#pragma once

#include <functional>

#include <cairo.h>

#include "hosts/gtk/options_screen.h"

class HostScreens {
  public:
    explicit HostScreens(std::function<HostSettings(const HostSettings&)> options_changed)
        : options_(std::move(options_changed)) {}

    // For the game a screen of the host is a pause too.
    bool Paused() const { return paused_ || options_.IsOpen(); }
    void TogglePause() { paused_ = !paused_; }
    OptionsScreen& Options() { return options_; }

    // Over the picture, which lies at (left, top) and is width x height on the widget.
    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

  private:
    bool paused_ = false;
    OptionsScreen options_;
};
