// The host's own screens over the game's picture, which the game never hears of: the pause
// mark, the records screen and a short note; a screen of options is shown from here too.
#pragma once

#include <functional>
#include <string>

#include <cairo.h>

#include "hosts/gtk/records_screen.h"

class HostScreens {
  public:
    // `redraw` asks for the picture to be drawn again, screens and all.
    HostScreens(PersonalBests* bests, std::function<void()> redraw)
        : records_(bests, redraw), redraw_(std::move(redraw)) {}
    ~HostScreens();
    HostScreens(const HostScreens&) = delete;
    HostScreens& operator=(const HostScreens&) = delete;

    bool Paused() const { return paused_; }
    void TogglePause() { paused_ = !paused_; }
    // The game waits while a screen is over it.
    bool HoldGame() const { return paused_ || records_.IsOpen(); }
    RecordsScreen& Records() { return records_; }
    // Over the picture for a few seconds.
    void ShowNote(const std::string& note);

    // Over the picture, which lies at (left, top) and is width x height on the widget.
    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

  private:
    static gboolean OnNoteOver(gpointer self);

    bool paused_ = false;
    RecordsScreen records_;
    std::function<void()> redraw_;
    std::string note_;
    guint note_source_ = 0;
};
