// The ghost of a best run: its path worked out from its trace by the program itself, run on the
// best's recording in the background while the player's run goes on, so the loop never waits.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "records/ghost_path.h"

class Ghost {
  public:
    Ghost() = default;
    ~Ghost() { Stop(); }
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // Works out the path of the first run in `replay`; a path being worked out is dropped.
    void Start(const std::string& replay);
    void Stop();
    // Where the ghost is after `ticks` of the player's run; false until its path is known, and
    // once the best run had ended by then.
    bool At(std::int64_t ticks, std::int32_t scroll_offset, int* x, int* y) const {
        return ready_ && path_.At(ticks, scroll_offset, x, y);
    }

  private:
    static gboolean OnOutput(GIOChannel* channel, GIOCondition condition, gpointer self);
    static void OnEnded(GPid child, gint status, gpointer self);

    GPid child_ = 0;
    guint child_watch_ = 0;
    GIOChannel* output_ = nullptr;
    guint output_watch_ = 0;
    std::string trace_;
    GhostPath path_;
    bool ready_ = false;
};
