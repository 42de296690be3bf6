/*
 * Passes the window's focus changes and uncovered areas on to the input journal, which also holds
 * the focus last reported, so no copy of it is kept here.
 */
#include "hosts/gtk/focus_reports.h"

#include "hosts/gtk/menu_bar.h"

void FocusReports::Start(GdkWindow* native, const MenuBar* menu, std::function<bool()> wanted) {
    native_ = native;
    menu_ = menu;
    wanted_ = std::move(wanted);
    StartUncoverWatch(native_, &uncover_watch_);
}

void FocusReports::Stop() {
    // A null native_ means no watch is set, so Stop may come twice or before Start.
    if (native_ == nullptr) return;
    StopUncoverWatch(native_, &uncover_watch_);
    native_ = nullptr;
}

void FocusReports::Report(bool active) {
    if (active == journal_->ReportedActive()) return;
    if (!active) losing_();
    journal_->ReportFocus(active);
}

void FocusReports::OnUncovered(void* self, const std::vector<GdkRectangle>& areas) {
    auto* reports = static_cast<FocusReports*>(self);
    if (!reports->wanted_()) return;
    int left = 0;
    int top = 0;
    // Areas come relative to the window: with its origin at (100, 50), one at (10, 20) becomes
    // (110, 70).
    gdk_window_get_origin(reports->native_, &left, &top);
    std::vector<GdkRectangle> on_screen;
    for (const GdkRectangle& area : areas)
        on_screen.push_back({area.x + left, area.y + top, area.width, area.height});
    // Uncovered after the first picture: the game repaints, as it would on Windows.
    if (!reports->menu_->Covered(on_screen)) reports->journal_->AddExpose();
}
