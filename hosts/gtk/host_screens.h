// The host's own screens over the game's picture, which the game never hears of: the pause
// mark, the options screen, the records screen and a short note.
#pragma once

#include <functional>
#include <string>

#include <cairo.h>

#include "hosts/gtk/options_screen.h"
#include "hosts/gtk/records_screen.h"

class HostScreens {
  public:
    // `redraw` asks for the picture to be drawn again, screens and all.
    HostScreens(std::function<HostSettings(const HostSettings&)> options_changed,
                std::function<HostSettings()> settings, PersonalBests* bests,
                std::function<void()> redraw)
        : options_(std::move(options_changed)),
          records_(bests, std::move(settings), redraw),
          redraw_(std::move(redraw)) {}
    ~HostScreens();
    HostScreens(const HostScreens&) = delete;
    HostScreens& operator=(const HostScreens&) = delete;

    // For the game a screen of the host is a pause too.
    bool Paused() const { return paused_ || options_.IsOpen() || records_.IsOpen(); }
    void TogglePause() { paused_ = !paused_; }
    OptionsScreen& Options() { return options_; }
    RecordsScreen& Records() { return records_; }
    // Over the picture for a few seconds.
    void ShowNote(const std::string& note);
    // The ghost's ball centred at (x, y) of a picture `client_width` wide; hidden when not shown.
    void SetGhost(bool shown, int x, int y, int client_width) {
        ghost_ = {shown, x, y, client_width};
    }

    // Anything is drawn over the picture.
    bool OverPicture() const {
        return paused_ || options_.IsOpen() || records_.IsOpen() || !note_.empty() ||
               (ghost_.shown && ghost_.client_width > 0);
    }

    // Over the picture, which lies at (left, top) and is width x height on the widget.
    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

  private:
    static gboolean OnNoteOver(gpointer self);

    bool paused_ = false;
    OptionsScreen options_;
    RecordsScreen records_;
    std::function<void()> redraw_;
    std::string note_;
    guint note_source_ = 0;
    struct GhostMark {
        bool shown;
        int x;
        int y;
        int client_width;
    } ghost_{};
};
