#include "hosts/gtk/desktop_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <glib-unix.h>

#include "cli/printable_text.h"
#include "hosts/gtk/ball_icon.h"
#include "hosts/gtk/key_codes.h"
#include "shots/png_writer.h"
#include "signals/stop_signals.h"

namespace {

constexpr int WINDOW_LEFT = 100;
constexpr int WINDOW_TOP = 10;
// The window manager's title bar and borders, unknown until the window is shown.
constexpr int FRAME_ALLOWANCE = 48;
constexpr int TITLE_MESSAGE_SECONDS = 4;
constexpr const char* COMMAND_KEY = "velkor2-command";
constexpr const char* MNEMONIC_KEY = "velkor2-mnemonic";

DesktopWindow* Self(gpointer self) {
    return static_cast<DesktopWindow*>(self);
}

// The letter after the single '&' of a menu text, lower case; 0 when there is none.
guint Mnemonic(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return gdk_keyval_to_lower(gdk_unicode_to_keyval(text[i + 1]));
        ++i;
    }
    return 0;
}

// The item of a menu shell whose mnemonic is `keyval`; nullptr when none.
GtkWidget* ItemWithMnemonic(GtkWidget* shell, guint keyval) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget* found = nullptr;
    for (GList* item = items; item != nullptr && found == nullptr; item = item->next) {
        if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item->data), MNEMONIC_KEY)) == keyval)
            found = GTK_WIDGET(item->data);
    }
    g_list_free(items);
    return found;
}

// Where the pictures go: the desktop's pictures folder, or the current one.
std::string PicturesFolder() {
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (pictures != nullptr && g_file_test(pictures, G_FILE_TEST_IS_DIR)) return pictures;
    return ".";
}

// velkor2-YYYY-MM-DD-HHMMSS.png in `folder`, with -2, -3, ... when saved twice in a second.
std::string PictureName(const std::string& folder) {
    GDateTime* now = g_date_time_new_now_local();
    gchar* stamp = g_date_time_format(now, "%Y-%m-%d-%H%M%S");
    g_date_time_unref(now);
    const std::string base = folder + "/velkor2-" + stamp;
    g_free(stamp);
    std::string path = base + ".png";
    for (int count = 2; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++count)
        path = base + "-" + std::to_string(count) + ".png";
    return path;
}

GLogWriterOutput DropWindowDestroyedWarning(GLogLevelFlags level, const GLogField* fields,
                                            gsize count, gpointer data) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
            std::strstr(static_cast<const char*>(fields[i].value), "unexpectedly destroyed"))
            return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, count, data);
}

void DrawPauseMark(cairo_t* cairo, double left, double top, double width, double height) {
    cairo_set_source_rgba(cairo, 0, 0, 0, 0.5);
    cairo_rectangle(cairo, left, top, width, height);
    cairo_fill(cairo);
    // Two bars, as on a player's pause button.
    const double bar_height = height / 6;
    const double bar_width = bar_height / 3;
    const double x = left + width / 2;
    const double y = top + (height - bar_height) / 2;
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, x - bar_width * 1.5, y, bar_width, bar_height);
    cairo_rectangle(cairo, x + bar_width * 0.5, y, bar_width, bar_height);
    cairo_fill(cairo);
}

}  // namespace

DesktopWindow::DesktopWindow(std::vector<MenuEntry> menu, int scale, bool fullscreen,
                             std::deque<InputEvent>* held)
    : menu_(std::move(menu)), scale_(scale), fullscreen_(fullscreen), held_(held) {}

DesktopWindow::~DesktopWindow() {
    Close();
}

void DesktopWindow::Open(const char* title, int client_width, int client_height) {
    title_ = title;
    client_width_ = client_width;
    client_height_ = client_height;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), title);
    SetIcons();
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    gtk_window_move(GTK_WINDOW(window_), WINDOW_LEFT, WINDOW_TOP);
    // Ours run before the menu bar's own handler on the window, which opens it on F10.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKeyRelease), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    // Another client destroying the native window (a task manager's close) is a close request
    // too. Handled here, GTK keeps the widgets, which Close then destroys in order; GDK's
    // warning about it would be a second line for an ordinary ending.
    g_signal_connect(window_, "destroy-event", G_CALLBACK(OnDelete), this);
    static bool warning_dropped = false;  // the writer can be set once in a process
    if (!std::exchange(warning_dropped, true))
        g_log_set_writer_func(DropWindowDestroyedWarning, nullptr, nullptr);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    menu_bar_ = BuildMenu(menu_, true);
    picture_area_ = gtk_drawing_area_new();
    // Any size down to one picture at 1x; the picture follows the window.
    gtk_widget_set_size_request(picture_area_, client_width, client_height);
    gtk_widget_set_hexpand(picture_area_, TRUE);
    gtk_widget_set_vexpand(picture_area_, TRUE);
    g_signal_connect(picture_area_, "draw", G_CALLBACK(OnDraw), this);
    gtk_box_pack_start(GTK_BOX(column), menu_bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), picture_area_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    gtk_widget_show_all(column);
    windowed_scale_ = StartingScale();
    int menu_height = 0;
    gtk_widget_get_preferred_height(menu_bar_, nullptr, &menu_height);
    gtk_window_set_default_size(GTK_WINDOW(window_), client_width * windowed_scale_,
                                client_height * windowed_scale_ + menu_height);
    if (fullscreen_) {
        gtk_widget_hide(menu_bar_);
        gtk_window_fullscreen(GTK_WINDOW(window_));
    }
    // Realized, not shown: the native window exists from now on.
    gtk_widget_realize(window_);

    // Interrupted, hung up or killed, the game ends as from the close box, so that a recording
    // is still written.
    if (StopSignalDescriptor() >= 0)
        stop_signal_source_ = g_unix_fd_add(StopSignalDescriptor(), G_IO_IN, OnStopSignal, this);

    native_window_ = gtk_widget_get_window(window_);
    StartUncoverWatch(native_window_, &uncover_watch_);
}

int DesktopWindow::StartingScale() const {
    if (scale_ > 0) return scale_;
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, WINDOW_LEFT, WINDOW_TOP);
    if (monitor == nullptr) return 1;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int menu_height = 0;
    gtk_widget_get_preferred_height(menu_bar_, nullptr, &menu_height);
    const int across = area.width / client_width_;
    const int down = (area.height - menu_height - FRAME_ALLOWANCE) / client_height_;
    return std::max(1, std::min(across, down));
}

void DesktopWindow::SetIcons() {
    GList* icons = nullptr;
    for (int size : ICON_SIZES) {
        std::vector<std::uint8_t> rgba;
        std::string error;
        if (!DrawBallIcon(size, &rgba, &error)) break;
        GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
        icons = g_list_append(icons, gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                               size, size, size * 4));
        g_bytes_unref(bytes);
    }
    gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
    g_list_free_full(icons, g_object_unref);
}

void DesktopWindow::Show() {
    if (window_ != nullptr) gtk_widget_show(window_);
}

void DesktopWindow::Close() {
    if (window_ == nullptr) return;
    if (stop_signal_source_ != 0) g_source_remove(stop_signal_source_);
    stop_signal_source_ = 0;
    if (title_timeout_ != 0) g_source_remove(title_timeout_);
    title_timeout_ = 0;
    StopUncoverWatch(native_window_, &uncover_watch_);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    window_ = nullptr;
    menu_bar_ = nullptr;
    picture_area_ = nullptr;
    native_window_ = nullptr;
    if (picture_ != nullptr) cairo_surface_destroy(picture_);
    picture_ = nullptr;
    picture_pixels_ = nullptr;
    // Let the window system see the window go before the program ends.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

GtkWidget* DesktopWindow::BuildMenu(const std::vector<MenuEntry>& entries, bool bar) {
    GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
    if (!bar) {
        g_signal_connect(shell, "show", G_CALLBACK(OnPopupShown), this);
        g_signal_connect(shell, "hide", G_CALLBACK(OnPopupHidden), this);
        g_signal_connect(shell, "key-press-event", G_CALLBACK(OnPopupKeyPress), this);
    }
    for (const MenuEntry& entry : entries) {
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(entry.text).c_str());
        g_object_set_data(G_OBJECT(item), MNEMONIC_KEY, GUINT_TO_POINTER(Mnemonic(entry.text)));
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
    if (window_ == nullptr || pixels == nullptr) return;
    if (pixels != picture_pixels_) {
        if (picture_ != nullptr) cairo_surface_destroy(picture_);
        // Cairo's RGB24 is our 0x00RRGGBB in native order: the rows are shown where they are.
        // Cairo only reads them.
        picture_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
            CAIRO_FORMAT_RGB24, width, height, width * 4);
        picture_pixels_ = pixels;
    }
    cairo_surface_mark_dirty(picture_);
    gtk_widget_queue_draw(picture_area_);
}

bool DesktopWindow::MenuOpen() const {
    return menu_bar_ != nullptr && (popups_open_ > 0 || gtk_menu_shell_get_selected_item(
                                                            GTK_MENU_SHELL(menu_bar_)) != nullptr);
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
        if (code != 0) keys_.Release(KeySource::Keyboard, code);
        code = 0;
    }
    keys_.ReleaseAll(KeySource::Gamepad);
}

bool DesktopWindow::TakeHostKey(const GdkEventKey* event) {
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    const bool control = (event->state & GDK_CONTROL_MASK) != 0;
    const guint key = event->keyval;
    if (key == GDK_KEY_F11 ||
        (alt && (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter))) {
        if (fullscreen_)
            gtk_window_unfullscreen(GTK_WINDOW(window_));
        else
            gtk_window_fullscreen(GTK_WINDOW(window_));
        return true;
    }
    if (key == GDK_KEY_F12) {
        SavePicture();
        return true;
    }
    if (key == GDK_KEY_Pause || (!alt && !control && (key == GDK_KEY_p || key == GDK_KEY_P))) {
        // A replay decides when the game is active.
        if (live_input_) TogglePause();
        return true;
    }
    return false;
}

// For the game a pause is a loss of focus, so that a recording holds it as activations.
void DesktopWindow::TogglePause() {
    paused_ = !paused_;
    ReportActivation();
    gtk_widget_queue_draw(picture_area_);
}

void DesktopWindow::SavePicture() {
    if (picture_pixels_ == nullptr) return;
    const std::string path = PictureName(PicturesFolder());
    std::string error;
    if (!WritePng(path.c_str(), picture_pixels_, client_width_, client_height_, &error)) {
        std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
        ShowInTitle("the picture was not saved: " + error);
        return;
    }
    ShowInTitle("saved " + path);
}

void DesktopWindow::ShowInTitle(const std::string& message) {
    gtk_window_set_title(GTK_WINDOW(window_), (title_ + " — " + message).c_str());
    if (title_timeout_ != 0) g_source_remove(title_timeout_);
    title_timeout_ = g_timeout_add_seconds(TITLE_MESSAGE_SECONDS, OnTitleTimeout, this);
}

gboolean DesktopWindow::OnTitleTimeout(gpointer self) {
    DesktopWindow* window = Self(self);
    gtk_window_set_title(GTK_WINDOW(window->window_), window->title_.c_str());
    window->title_timeout_ = 0;
    return G_SOURCE_REMOVE;
}

gboolean DesktopWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The game decides: the close request goes through its queue like any other input.
    Self(self)->held_->push_back({InputKind::Close, 0});
    return TRUE;
}

gboolean DesktopWindow::OnStopSignal(gint, GIOCondition, gpointer self) {
    ClearStopSignalDescriptor();
    DesktopWindow* window = Self(self);
    // An open menu would hold the loop, and with it the close request.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(window->menu_bar_));
    window->held_->push_back({InputKind::Close, 0});
    return G_SOURCE_CONTINUE;
}

gboolean DesktopWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (window->TakeHostKey(event)) return TRUE;
    if (IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0)) return FALSE;
    if (!window->TakesLiveKeys() || event->hardware_keycode >= window->held_keys_.size())
        return TRUE;
    const int code = window->KeyCode(event);
    if (code == 0) return TRUE;
    window->held_keys_[event->hardware_keycode] = static_cast<std::uint8_t>(code);
    window->keys_.Press(KeySource::Keyboard, code);
    return TRUE;
}

gboolean DesktopWindow::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (event->hardware_keycode < window->held_keys_.size()) {
        std::uint8_t& code = window->held_keys_[event->hardware_keycode];
        if (code != 0) window->keys_.Release(KeySource::Keyboard, code);
        code = 0;
    }
    return IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0) ? FALSE : TRUE;
}

// A letter in an open pop-up chooses its own item, or else opens the menu of the bar with that
// letter, as on Windows once F10 has selected the bar.
gboolean DesktopWindow::OnPopupKeyPress(GtkWidget* popup, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if ((event->state & (GDK_MOD1_MASK | GDK_CONTROL_MASK)) != 0) return FALSE;
    const guint letter = gdk_keyval_to_lower(event->keyval);
    if (GtkWidget* item = ItemWithMnemonic(popup, letter)) {
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(popup), item, TRUE);
        return TRUE;
    }
    if (GtkWidget* item = ItemWithMnemonic(window->menu_bar_, letter)) {
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(window->menu_bar_));
        gtk_widget_mnemonic_activate(item, FALSE);
        return TRUE;
    }
    return FALSE;
}

void DesktopWindow::OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
    Self(self)->ReportActivation();
}

// The game is active while the window has the focus and is not paused.
void DesktopWindow::ReportActivation() {
    const bool active = gtk_window_is_active(GTK_WINDOW(window_)) && !paused_;
    if (!live_input_ || active == reported_active_) return;
    reported_active_ = active;
    if (!active) ReleaseHeldKeys();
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

void DesktopWindow::TakeOverFromReplay(bool game_active) {
    live_input_ = true;
    reported_active_ = game_active;
    if (window_ != nullptr) ReportActivation();
}

gboolean DesktopWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    DesktopWindow* window = Self(self);
    window->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    gtk_widget_set_visible(window->menu_bar_, !window->fullscreen_);
    return FALSE;
}

// The picture at the largest whole scale that fits, centred on black.
gboolean DesktopWindow::OnDraw(GtkWidget* area, cairo_t* cairo, gpointer self) {
    DesktopWindow* window = Self(self);
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    const int scale =
        std::max(1, std::min(width / window->client_width_, height / window->client_height_));
    if (!window->fullscreen_) window->windowed_scale_ = scale;
    const int left = (width - window->client_width_ * scale) / 2;
    const int top = (height - window->client_height_ * scale) / 2;
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    cairo_save(cairo);
    cairo_translate(cairo, left, top);
    cairo_scale(cairo, scale, scale);
    cairo_rectangle(cairo, 0, 0, window->client_width_, window->client_height_);
    if (window->picture_ == nullptr) {
        // White until the first paint, as the class background would show.
        cairo_set_source_rgb(cairo, 1, 1, 1);
    } else {
        cairo_set_source_surface(cairo, window->picture_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    }
    cairo_fill(cairo);
    cairo_restore(cairo);
    if (window->paused_) {
        DrawPauseMark(cairo, left, top, window->client_width_ * scale,
                      window->client_height_ * scale);
    }
    window->drawn_once_ = true;
    return TRUE;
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
