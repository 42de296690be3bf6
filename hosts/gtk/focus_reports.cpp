#include "hosts/gtk/focus_reports.h"

#include <algorithm>

#include "hosts/gtk/menu_bar.h"

void FocusReports::Start(GdkWindow* native, const MenuBar* menu, std::function<bool()> wanted) {
    native_ = native;
    menu_ = menu;
    wanted_ = std::move(wanted);
    StartUncoverWatch(native_, &uncover_watch_);
}

void FocusReports::Stop() {
    if (native_ == nullptr) return;
    StopUncoverWatch(native_, &uncover_watch_);
    native_ = nullptr;
}

void FocusReports::Report(bool active) {
    if (active == reported_active_) return;
    reported_active_ = active;
    if (!active) losing_();
    // Focus that leaves and comes back before the game has heard of it changed nothing.
    auto& held = *held_;
    const auto pending = std::find_if(held.rbegin(), held.rend(), [](const InputEvent& event) {
        return event.kind == InputKind::Activate;
    });
    if (pending != held.rend()) {
        held.erase(std::next(pending).base());
        return;
    }
    held.push_back({InputKind::Activate, active ? 1u : 0u});
}

void FocusReports::OnUncovered(void* self, const std::vector<GdkRectangle>& areas) {
    auto* reports = static_cast<FocusReports*>(self);
    if (!reports->wanted_()) return;
    int left = 0;
    int top = 0;
    gdk_window_get_origin(reports->native_, &left, &top);
    std::vector<GdkRectangle> on_screen;
    for (const GdkRectangle& area : areas)
        on_screen.push_back({area.x + left, area.y + top, area.width, area.height});
    if (reports->menu_->Covered(on_screen)) return;
    // Uncovered after the first picture: the game repaints, as it would on Windows. One held
    // expose stands for any number, as invalid areas merge there.
    auto& held = *reports->held_;
    const bool already_held = std::any_of(held.begin(), held.end(), [](const InputEvent& event) {
        return event.kind == InputKind::Expose;
    });
    if (!already_held) held.push_back({InputKind::Expose, 0});
}
