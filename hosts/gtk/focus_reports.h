// What the game hears of the window's focus and of its uncovering: an activation when it gains
// or loses the focus (a pause counts as a loss), an expose when something other than the menu
// uncovered it once the first picture was shown.
#pragma once

#include <functional>
#include <vector>

#include <gdk/gdk.h>

#include "hosts/gtk/uncover_watch.h"
#include "replay/input_journal.h"

class MenuBar;

class FocusReports {
  public:
    // Reports enter `journal`; `losing` hears a loss of the focus before it is reported, to
    // let go of the keys held.
    FocusReports(InputJournal* journal, std::function<void()> losing)
        : journal_(journal), losing_(std::move(losing)) {}

    // Watches `native` for uncovering, which `menu` may explain; `wanted` says whether an
    // expose goes to the game now.
    void Start(GdkWindow* native, const MenuBar* menu, std::function<bool()> wanted);
    void Stop();

    void Report(bool active);

  private:
    static void OnUncovered(void* self, const std::vector<GdkRectangle>& areas);

    InputJournal* journal_;
    std::function<void()> losing_;
    GdkWindow* native_ = nullptr;
    const MenuBar* menu_ = nullptr;
    std::function<bool()> wanted_;
    UncoverWatch uncover_watch_{OnUncovered, this, {}};
};
