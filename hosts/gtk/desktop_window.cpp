#include "hosts/gtk/desktop_window.h"

#include <utility>

#include <glib-unix.h>

#include "hosts/gtk/display_loss.h"
#include "hosts/gtk/key_codes.h"
#include "hosts/gtk/picture_file.h"
#include "icons/ball_icon.h"
#include "signals/stop_signals.h"

namespace {

constexpr int WINDOW_LEFT = 100;
constexpr int WINDOW_TOP = 10;

DesktopWindow* Self(gpointer self) {
    return static_cast<DesktopWindow*>(self);
}

bool IsFullscreenKey(const GdkEventKey* event) {
    const guint key = event->keyval;
    return key == GDK_KEY_F11 ||
           ((event->state & GDK_MOD1_MASK) != 0 &&
            (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter));
}

bool IsPauseKey(const GdkEventKey* event) {
    const guint key = event->keyval;
    return key == GDK_KEY_Pause || ((event->state & (GDK_MOD1_MASK | GDK_CONTROL_MASK)) == 0 &&
                                    (key == GDK_KEY_p || key == GDK_KEY_P));
}

bool IsOwnKey(const GdkEventKey* event) {
    const guint key = event->keyval;
    return IsFullscreenKey(event) || IsPauseKey(event) || key == GDK_KEY_F2 || key == GDK_KEY_F9 ||
           key == GDK_KEY_F12;
}

}  // namespace

DesktopWindow::DesktopWindow(std::vector<MenuEntry> menu, int scale, bool fullscreen,
                             InputJournal* journal, PersonalBests* bests)
    : scale_(scale),
      fullscreen_(fullscreen),
      journal_(journal),
      bests_(bests),
      menu_(
          std::move(menu),
          [journal](unsigned command) {
              journal->AddLive({InputKind::Command, command});
          },
          // The open menu takes the keyboard, so releases would never reach the window.
          [this] {
              ReleaseHeldKeys();
              own_keys_down_.reset();
          }),
      focus_(journal, [this] { ReleaseHeldKeys(); }) {}

DesktopWindow::~DesktopWindow() {
    Close();
}

void DesktopWindow::Open(const char* title, int client_width, int client_height) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    title_.Set(window_, title);
    // GTK sends the icons, 256 pixels the largest, as the window is realized: milliseconds the
    // first frame need not wait for. The window manager takes them when they come.
    picture_.AfterFirstFrame([this] {
        SetIcons();
        if (after_first_frame_) after_first_frame_();
    });
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    gtk_window_move(GTK_WINDOW(window_), WINDOW_LEFT, WINDOW_TOP);
    // Ours run before the menu bar's own handler on the window, which opens it on F10.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKeyRelease), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    // Another client destroying the native window (a task manager's close) is a close request
    // too. Handled here, GTK keeps the widgets, which Close then destroys in order.
    g_signal_connect(window_, "destroy-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = menu_.Build();
    g_signal_connect(bar, "deactivate", G_CALLBACK(OnMenuClosed), this);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    GtkWidget* picture = picture_.Build(client_width, client_height);
    gtk_widget_add_events(picture, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(picture, "button-press-event", G_CALLBACK(OnClick), this);
    gtk_box_pack_start(GTK_BOX(column), picture, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    gtk_widget_show_all(column);
    const int scale =
        picture_.StartingScale(window_, WINDOW_LEFT, WINDOW_TOP, scale_, menu_.Height());
    picture_.SetWindowedScale(scale);
    picture_.SetFullscreen(fullscreen_);
    gtk_window_set_default_size(GTK_WINDOW(window_), client_width * scale,
                                client_height * scale + menu_.Height());
    if (fullscreen_) {
        menu_.SetVisible(false);
        gtk_window_fullscreen(GTK_WINDOW(window_));
    }
    // Realized, not shown: the native window exists from now on.
    gtk_widget_realize(window_);

    // Interrupted, hung up or killed, the game ends as from the close box, so that a recording
    // is still written.
    if (StopSignalDescriptor() >= 0)
        stop_signal_source_ = g_unix_fd_add(StopSignalDescriptor(), G_IO_IN, OnStopSignal, this);

    ForgiveRequestsToGoneWindows();
    focus_.Start(gtk_widget_get_window(window_), &menu_,
                 [this] { return picture_.DrawnOnce() && LiveInput(); });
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
    title_.Stop();
    focus_.Stop();
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    window_ = nullptr;
    menu_.Release();
    picture_.Release();
    // Let the window system see the window go before the program ends.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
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
    const guint key = event->keyval;
    if (IsFullscreenKey(event)) {
        SetFullscreen(!fullscreen_);
        return true;
    }
    if (key == GDK_KEY_F12) {
        if (picture_.Pixels() != nullptr)
            title_.Say(SavePictureFile(picture_.Pixels(), picture_.Width(), picture_.Height()));
        return true;
    }
    if (key == GDK_KEY_F9) {
        OpenRecords();
        return true;
    }
    if (IsPauseKey(event)) {
        // A replay decides when the game is active.
        if (LiveInput()) TogglePause();
        return true;
    }
    if (key == GDK_KEY_F2) {
        if (LiveInput()) OpenOptions();
        return true;
    }
    return false;
}

// A held key comes again as further presses. The window's own keys act on the first alone, or
// holding F11 would flip fullscreen on and off, and F12 save a picture each time.
bool DesktopWindow::RepeatOfOwnKey(const GdkEventKey* event) {
    if (!IsOwnKey(event) || event->hardware_keycode >= own_keys_down_.size()) return false;
    const bool repeat = own_keys_down_.test(event->hardware_keycode);
    own_keys_down_.set(event->hardware_keycode);
    return repeat;
}

void DesktopWindow::OpenOptions() {
    if (!current_options_) return;
    screens_.Options().Open(current_options_());
    ReportActivation();
    picture_.Redraw();
}

// Every key is the screen's while it is open; the window's own keys cannot be bound.
void DesktopWindow::PressOnOptions(const GdkEventKey* event) {
    const guint key = event->keyval;
    const bool own = key == GDK_KEY_F2 || key == GDK_KEY_F11 || key == GDK_KEY_F12 ||
                     key == GDK_KEY_Pause || key == GDK_KEY_p || key == GDK_KEY_P ||
                     IsMenuKey(key, (event->state & GDK_MOD1_MASK) != 0);
    const guint named = gdk_keyval_to_lower(key);
    screens_.Options().Press(key, own ? 0 : KeyCode(event), gdk_keyval_name(named));
    AfterOptions();
}

void DesktopWindow::PadButtonPressed(int button) {
    if (!screens_.Options().IsOpen()) return;
    screens_.Options().PressButton(button);
    AfterOptions();
}

// The options screen may have closed, or left for the records.
void DesktopWindow::AfterOptions() {
    if (screens_.Options().TakeRecordsAsked()) screens_.Records().Open();
    if (!screens_.Paused()) ReportActivation();
    picture_.Redraw();
}

int DesktopWindow::SetScale(int scale) {
    if (window_ == nullptr) return scale;
    const int fits =
        picture_.StartingScale(window_, WINDOW_LEFT, WINDOW_TOP, scale, menu_.Height());
    picture_.SetWindowedScale(fits);
    if (!fullscreen_)
        gtk_window_resize(GTK_WINDOW(window_), picture_.Width() * fits,
                          picture_.Height() * fits + menu_.Height());
    return fits;
}

void DesktopWindow::SetFullscreen(bool fullscreen) {
    if (window_ == nullptr) return;
    if (fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(window_));
    else
        gtk_window_unfullscreen(GTK_WINDOW(window_));
}

void DesktopWindow::SetMenu(std::vector<MenuEntry> menu) {
    if (window_ == nullptr) return;
    GtkWidget* column = gtk_bin_get_child(GTK_BIN(window_));
    GtkWidget* bar = menu_.Replace(std::move(menu));
    g_signal_connect(bar, "deactivate", G_CALLBACK(OnMenuClosed), this);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(column), bar, 0);
    gtk_widget_show_all(bar);
    menu_.SetVisible(!fullscreen_);
}

// For the game a pause is a loss of focus, so that a recording holds it as activations.
void DesktopWindow::TogglePause() {
    screens_.TogglePause();
    ReportActivation();
    picture_.Redraw();
}

// The game waits behind the screen as behind the pause mark.
void DesktopWindow::OpenRecords() {
    screens_.Records().Open();
    ReportActivation();
}

gboolean DesktopWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The game decides: the close request goes through its queue like any other input.
    Self(self)->journal_->AddLive({InputKind::Close, 0});
    return TRUE;
}

gboolean DesktopWindow::OnStopSignal(gint, GIOCondition, gpointer self) {
    ClearStopSignalDescriptor();
    DesktopWindow* window = Self(self);
    // An open menu would hold the loop, and with it the close request.
    window->menu_.Deactivate();
    window->journal_->AddLive({InputKind::Close, 0});
    return G_SOURCE_CONTINUE;
}

gboolean DesktopWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    // A key that drives an open menu is the menu's alone.
    if (window->menu_.IsOpen()) return FALSE;
    if (window->RepeatOfOwnKey(event)) return TRUE;
    RecordsScreen& records = window->screens_.Records();
    if (records.IsOpen()) {
        records.TakeKey(event->keyval, GTK_WINDOW(window->window_));
        if (!records.IsOpen()) window->ReportActivation();
        return TRUE;
    }
    // The picture can still be saved: the game's own, never the screen over it.
    if (window->screens_.Options().IsOpen() && event->keyval != GDK_KEY_F12) {
        window->PressOnOptions(event);
        return TRUE;
    }
    if (window->TakeHostKey(event)) return TRUE;
    if (IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0)) {
        // Fullscreen hides the bar, and a hidden bar opens on no key.
        if (window->fullscreen_) window->menu_.SetVisible(true);
        return FALSE;
    }
    if (!window->TakesLiveKeys() || event->hardware_keycode >= window->held_keys_.size())
        return TRUE;
    const int code = window->bindings_.Translate(window->KeyCode(event));
    if (code == 0) return TRUE;
    window->held_keys_[event->hardware_keycode] = static_cast<std::uint8_t>(code);
    window->keys_.Press(KeySource::Keyboard, code);
    return TRUE;
}

gboolean DesktopWindow::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (event->hardware_keycode < window->held_keys_.size()) {
        window->own_keys_down_.reset(event->hardware_keycode);
        std::uint8_t& code = window->held_keys_[event->hardware_keycode];
        if (code != 0) window->keys_.Release(KeySource::Keyboard, code);
        code = 0;
    }
    const bool alt = event->keyval == GDK_KEY_Alt_L || event->keyval == GDK_KEY_Alt_R;
    if (alt && window->fullscreen_ && !window->menu_.IsOpen()) window->menu_.SetVisible(false);
    return IsMenuKey(event->keyval, (event->state & GDK_MOD1_MASK) != 0) ? FALSE : TRUE;
}

// On the options screen the left button steps a setting forward, the right one back.
gboolean DesktopWindow::OnClick(GtkWidget*, GdkEventButton* event, gpointer self) {
    DesktopWindow* window = Self(self);
    if (!window->screens_.Options().IsOpen() || event->type != GDK_BUTTON_PRESS ||
        (event->button != 1 && event->button != 3)) {
        return FALSE;
    }
    window->screens_.Options().Click(event->y, event->button == 1);
    window->AfterOptions();
    return TRUE;
}

void DesktopWindow::OnMenuClosed(GtkMenuShell*, gpointer self) {
    DesktopWindow* window = Self(self);
    if (window->fullscreen_) window->menu_.SetVisible(false);
}

void DesktopWindow::OnActiveChanged(GObject*, GParamSpec*, gpointer self) {
    DesktopWindow* window = Self(self);
    // Even when the game hears nothing of it (paused, or a replay playing), the releases of
    // keys held now go to another window.
    if (!gtk_window_is_active(GTK_WINDOW(window->window_))) window->own_keys_down_.reset();
    window->ReportActivation();
}

// The game is active while the window has the focus and is not paused.
void DesktopWindow::ReportActivation() {
    if (LiveInput()) focus_.Report(gtk_window_is_active(GTK_WINDOW(window_)) && !screens_.Paused());
}

void DesktopWindow::TakeOverFromReplay() {
    if (window_ != nullptr) ReportActivation();
}

gboolean DesktopWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    DesktopWindow* window = Self(self);
    window->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    window->picture_.SetFullscreen(window->fullscreen_);
    window->menu_.SetVisible(!window->fullscreen_);
    return FALSE;
}
