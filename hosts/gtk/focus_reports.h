// What the game hears of the window's focus and of its uncovering: an activation when it gains
// or loses the focus (a pause counts as a loss), an expose when something other than the menu
// uncovered it once the first picture was shown.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <gdk/gdk.h>

#include "events/input_event.h"
#include "hosts/gtk/uncover_watch.h"

class MenuBar;

class FocusReports {
  public:
    // Reports enter `held`; `losing` hears a loss of the focus before it is reported, to let
    // go of the keys held.
    FocusReports(std::deque<InputEvent>* held, std::function<void()> losing)
        : held_(held), losing_(std::move(losing)) {}

    // Watches `native` for uncovering, which `menu` may explain; `wanted` says whether an
    // expose goes to the game now.
    void Start(GdkWindow* native, const MenuBar* menu, std::function<bool()> wanted);
    void Stop();

    void Report(bool active);
    // What the game was left with by a replay, which decided its focus.
    void Assume(bool active) { reported_active_ = active; }
    bool ReportedActive() const { return reported_active_; }

  private:
    static void OnUncovered(void* self, const std::vector<GdkRectangle>& areas);

    std::deque<InputEvent>* held_;
    std::function<void()> losing_;
    bool reported_active_ = true;  // showing the window made the game active
    GdkWindow* native_ = nullptr;
    const MenuBar* menu_ = nullptr;
    std::function<bool()> wanted_;
    UncoverWatch uncover_watch_{OnUncovered, this, {}};
};
