// The records screen over the picture: each level's best and the last runs, with what can be
// done to the best chosen. Its actions are one table, so that another is one more row.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "hosts/gtk/host_settings.h"
#include "hosts/gtk/records_texts.h"
#include "records/personal_bests.h"

class RecordsScreen {
  public:
    // `settings` gives the window's settings as they stand (where Submit sends to); `redraw`
    // asks for the picture to be drawn again, screens and all.
    RecordsScreen(PersonalBests* bests, std::function<HostSettings()> settings,
                  std::function<void()> redraw)
        : bests_(bests), settings_(std::move(settings)), redraw_(std::move(redraw)) {}
    ~RecordsScreen();
    RecordsScreen(const RecordsScreen&) = delete;
    RecordsScreen& operator=(const RecordsScreen&) = delete;

    bool IsOpen() const { return open_; }
    void Open();
    void Close();
    // A key while the screen is open; true when the screen took it.
    bool TakeKey(guint keyval, GtkWindow* parent);
    void Draw(cairo_t* cairo, double left, double top, double width, double height) const;

    struct Action {
        RecordsText name;
        guint key;
        const char* key_name;
        void (RecordsScreen::*run)(GtkWindow* parent);
    };

  private:
    static const Action ACTIONS[];

    void Watch(GtkWindow* parent);
    void Export(GtkWindow* parent);
    void Delete(GtkWindow* parent);
    void Submit(GtkWindow* parent);
    static void OnWatchEnded(GPid child, gint status, gpointer self);
    bool StillWatching();
    void WatchEnded();
    std::string Said(RecordsText text, std::initializer_list<std::string> fill = {}) const {
        return RecordsSaid(text, japanese_, fill);
    }

    PersonalBests* bests_;
    std::function<HostSettings()> settings_;
    std::function<void()> redraw_;
    GCancellable* submitting_ = nullptr;  // while a best is on its way to the service
    bool open_ = false;
    bool japanese_ = false;  // as the menu, from when it opened
    int level_ = 1;          // whose best the actions are for
    bool delete_asked_ = false;
    GPid watching_ = 0;  // the program playing a best, while it plays
    guint watch_source_ = 0;
    std::string said_;  // the last action's outcome, or what is asked
};
