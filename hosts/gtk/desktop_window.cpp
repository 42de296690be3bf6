#include "hosts/gtk/desktop_window.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <glib-unix.h>

#include "hosts/gtk/key_codes.h"

namespace {

constexpr int WINDOW_LEFT = 100;
constexpr int WINDOW_TOP = 10;
constexpr const char* COMMAND_KEY = "velkor2-command";

DesktopWindow* Self(gpointer self) {
    return static_cast<DesktopWindow*>(self);
}

}  // namespace

DesktopWindow::DesktopWindow(std::vector<MenuEntry> menu, int scale, std::deque<InputEvent>* held)
    : menu_(std::move(menu)), scale_(scale), held_(held) {}

DesktopWindow::~DesktopWindow() {
    Close();
}

void DesktopWindow::Open(const char* title, int client_width, int client_height) {
    picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client_width, client_height);
    // White until the first paint, as the class background would show.
    cairo_t* cairo = cairo_create(picture_);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_destroy(cairo);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title);
    gtk_window_set_icon_name(GTK_WINDOW(window_), "velkor2");
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    gtk_window_move(GTK_WINDOW(window_), WINDOW_LEFT, WINDOW_TOP);
    // Ours run before the menu bar's own handler on the window, which opens it on F10.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKeyRelease), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    menu_bar_ = BuildMenu(menu_, true);
    picture_area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(picture_area_, client_width * scale_, client_height * scale_);
    gtk_widget_set_hexpand(picture_area_, TRUE);
    gtk_widget_set_vexpand(picture_area_, TRUE);
    g_signal_connect(picture_area_, "draw", G_CALLBACK(OnDraw), this);
    gtk_box_pack_start(GTK_BOX(column), menu_bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), picture_area_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    gtk_widget_show_all(column);
    // Realized, not shown: the frame clock and the native window exist from now on.
    gtk_widget_realize(window_);

    // Interrupted from the terminal, the game ends as from the close box, so that a recording
    // is still written.
    stop_signal_sources_[0] = g_unix_signal_add(SIGINT, OnStopSignal, this);
    stop_signal_sources_[1] = g_unix_signal_add(SIGTERM, OnStopSignal, this);

    frame_clock_ = gtk_widget_get_frame_clock(window_);
    g_signal_connect(frame_clock_, "update", G_CALLBACK(OnFrameUpdate), this);
    native_window_ = gtk_widget_get_window(window_);
    StartUncoverWatch(native_window_, &uncover_watch_);
}

void DesktopWindow::Show() {
    if (window_ != nullptr) gtk_widget_show(window_);
}

void DesktopWindow::Close() {
    if (window_ == nullptr) return;
    SetFramesRunning(false);
    for (guint& source : stop_signal_sources_) {
        g_source_remove(source);
        source = 0;
    }
    g_signal_handlers_disconnect_by_data(frame_clock_, this);
    StopUncoverWatch(native_window_, &uncover_watch_);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    window_ = nullptr;
    menu_bar_ = nullptr;
    picture_area_ = nullptr;
    native_window_ = nullptr;
    frame_clock_ = nullptr;
    cairo_surface_destroy(picture_);
    picture_ = nullptr;
    // Let the window system see the window go before the program ends.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

GtkWidget* DesktopWindow::BuildMenu(const std::vector<MenuEntry>& entries, bool bar) {
    GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
    if (!bar) {
        g_signal_connect(shell, "show", G_CALLBACK(OnPopupShown), this);
        g_signal_connect(shell, "hide", G_CALLBACK(OnPopupHidden), this);
    }
    for (const MenuEntry& entry : entries) {
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(entry.text).c_str());
        if (entry.popup) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildMenu(entry.items, false));
        } else {
            g_object_set_data(G_OBJECT(item), COMMAND_KEY, GUINT_TO_POINTER(entry.command));
            g_signal_connect(item, "activate", G_CALLBACK(OnMenuItem), this);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    return shell;
}

void DesktopWindow::Present(const std::uint32_t* pixels, int width, int height) {
    if (picture_ == nullptr || pixels == nullptr) return;
    cairo_surface_flush(picture_);
    unsigned char* rows = cairo_image_surface_get_data(picture_);
    const int stride = cairo_image_surface_get_stride(picture_);
    const int copied_width = std::min(width, cairo_image_surface_get_width(picture_));
    const int copied_height = std::min(height, cairo_image_surface_get_height(picture_));
    // Cairo's RGB24 is our 0x00RRGGBB in native order, so rows copy as they are.
    for (int y = 0; y < copied_height; ++y) {
        std::memcpy(rows + static_cast<std::size_t>(y) * stride,
                    pixels + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(copied_width) * 4);
    }
    cairo_surface_mark_dirty(picture_);
    gtk_widget_queue_draw(picture_area_);
}

bool DesktopWindow::MenuOpen() const {
    return menu_bar_ != nullptr && (popups_open_ > 0 || gtk_menu_shell_get_selected_item(
                                                            GTK_MENU_SHELL(menu_bar_)) != nullptr);
}

void DesktopWindow::SetFramesRunning(bool running) {
    if (frame_clock_ == nullptr || running == frames_running_) return;
    frames_running_ = running;
    if (running)
        gdk_frame_clock_begin_updating(frame_clock_);
    else
        gdk_frame_clock_end_updating(frame_clock_);
}

int DesktopWindow::KeyCode(const GdkEventKey* event) const {
    guint base_keyval = event->keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window_));
    guint unmodified = 0;
    if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                            static_cast<GdkModifierType>(0), event->group,
                                            &unmodified, nullptr, nullptr, nullptr)) {
        base_keyval = unmodified;
    }
    return VirtualKeyCode(event->keyval, base_keyval);
}

void DesktopWindow::ReleaseHeldKeys() {
    for (std::uint8_t& code : held_keys_) {
        if (code != 0) held_->push_back({InputKind::KeyUp, code});
        code = 0;
    }
}

gboolean DesktopWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The game decides: the close request goes through its queue like any other input.
    Self(self)->held_->push_back({InputKind::Close, 0});
    return TRUE;
}

gboolean DesktopWindow::OnStopSignal(gpointer self) {
    DesktopWindow* window = Self(self);
    // An open menu would hold the loop, and with it the close request.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(window->menu_bar_));
    window->held_->push_back({InputKind::Close, 0});
    return G_SOURCE_CONTINUE;
}

gboolean DesktopWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0)) return FALSE;
    if (!window->live_input_ || event->hardware_keycode >= window->held_keys_.size()) return TRUE;
    const int code = window->KeyCode(event);
    if (code == 0) return TRUE;
    window->held_keys_[event->hardware_keycode] = static_cast<std::uint8_t>(code);
    window->held_->push_back({InputKind::KeyDown, static_cast<std::uint32_t>(code)});
    return TRUE;
}

gboolean DesktopWindow::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (event->hardware_keycode < window->held_keys_.size()) {
        std::uint8_t& code = window->held_keys_[event->hardware_keycode];
        if (code != 0) window->held_->push_back({InputKind::KeyUp, code});
        code = 0;
    }
    return IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0) ? FALSE : TRUE;
}

void DesktopWindow::OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
    DesktopWindow* window = Self(self);
    const bool active = gtk_window_is_active(GTK_WINDOW(window->window_));
    if (!window->live_input_ || active == window->reported_active_) return;
    window->reported_active_ = active;
    if (!active) window->ReleaseHeldKeys();
    // Focus that leaves and comes back before the game has heard of it changed nothing.
    auto& held = *window->held_;
    const auto pending = std::find_if(held.rbegin(), held.rend(), [](const InputEvent& event) {
        return event.kind == InputKind::Activate;
    });
    if (pending != held.rend()) {
        held.erase(std::next(pending).base());
        return;
    }
    held.push_back({InputKind::Activate, active ? 1u : 0u});
}

void DesktopWindow::TakeOverFromReplay(bool game_active) {
    live_input_ = true;
    reported_active_ = game_active;
    if (window_ != nullptr) OnActiveChanged(nullptr, nullptr, this);
}

gboolean DesktopWindow::OnDraw(GtkWidget*, cairo_t* cairo, gpointer self) {
    DesktopWindow* window = Self(self);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_scale(cairo, window->scale_, window->scale_);
    cairo_set_source_surface(cairo, window->picture_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo);
    window->drawn_once_ = true;
    return TRUE;
}

void DesktopWindow::OnFrameUpdate(GdkFrameClock*, gpointer self) {
    ++Self(self)->frames_;
}

void DesktopWindow::OnMenuItem(GtkMenuItem* item, gpointer self) {
    const auto command = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), COMMAND_KEY));
    Self(self)->held_->push_back({InputKind::Command, command});
}

void DesktopWindow::OnPopupShown(GtkWidget*, gpointer self) {
    DesktopWindow* window = Self(self);
    if (window->popups_open_++ > 0) return;
    window->menu_shadows_.clear();
    // The open menu takes the keyboard, so releases would never reach the game.
    window->ReleaseHeldKeys();
}

void DesktopWindow::OnPopupHidden(GtkWidget* popup, gpointer self) {
    DesktopWindow* window = Self(self);
    if (window->popups_open_ > 0) --window->popups_open_;
    GdkWindow* shown = gtk_widget_get_window(gtk_widget_get_toplevel(popup));
    if (shown == nullptr) return;
    GdkRectangle shadow{0, 0, gdk_window_get_width(shown), gdk_window_get_height(shown)};
    gdk_window_get_origin(shown, &shadow.x, &shadow.y);
    window->menu_shadows_.push_back(shadow);
}

void DesktopWindow::OnUncovered(void* self, const std::vector<GdkRectangle>& areas) {
    DesktopWindow* window = Self(self);
    if (!window->drawn_once_ || !window->live_input_) return;
    int left = 0;
    int top = 0;
    gdk_window_get_origin(window->native_window_, &left, &top);
    const bool under_menu = std::all_of(areas.begin(), areas.end(), [&](const GdkRectangle& area) {
        const GdkRectangle on_screen{area.x + left, area.y + top, area.width, area.height};
        return std::any_of(window->menu_shadows_.begin(), window->menu_shadows_.end(),
                           [&](const GdkRectangle& shadow) {
                               GdkRectangle overlap;
                               return gdk_rectangle_intersect(&on_screen, &shadow, &overlap) &&
                                      overlap.width == on_screen.width &&
                                      overlap.height == on_screen.height;
                           });
    });
    if (under_menu) return;
    // Uncovered after the first picture: the game repaints, as it would on Windows. One held
    // expose stands for any number, as invalid areas merge there.
    const bool already_held =
        std::any_of(window->held_->begin(), window->held_->end(),
                    [](const InputEvent& held) { return held.kind == InputKind::Expose; });
    if (!already_held) window->held_->push_back({InputKind::Expose, 0});
}
