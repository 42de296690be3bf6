// The GTK window that shows the game: its menu bar, the picture of the client area, and the
// keys, menu choices, focus changes and uncovering it brings, held until the loop takes them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <gtk/gtk.h>

#include "events/input_event.h"
#include "hosts/gtk/menu_script.h"
#include "hosts/gtk/uncover_watch.h"

class DesktopWindow {
  public:
    // What the window brings is appended to `held`, in the order it happened.
    DesktopWindow(std::vector<MenuEntry> menu, int scale, std::deque<InputEvent>* held);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Made hidden; Show puts it on the screen.
    void Open(const char* title, int client_width, int client_height);
    void Show();
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // Takes a copy of a finished paint (rows top first, 0x00RRGGBB) to be drawn at the next
    // frame.
    void Present(const std::uint32_t* pixels, int width, int height);

    // While a pop-up of the menu is open, or the menu bar has a selected entry.
    bool MenuOpen() const;

    // Frames that the frame clock has begun; they come only while frames are running.
    std::uint64_t Frames() const { return frames_; }
    void SetFramesRunning(bool running);

    // Off while a replay plays: keys, focus changes and uncovering are then ignored; the
    // menu and the close box still work.
    void SetLiveInput(bool live) { live_input_ = live; }
    // Live input takes over from a replay that left the game active or not: a focus that
    // differs from that enters as a change, or the game would stay frozen with the focus.
    void TakeOverFromReplay(bool game_active);

  private:
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnStopSignal(gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
    static gboolean OnDraw(GtkWidget*, cairo_t* cairo, gpointer self);
    static void OnFrameUpdate(GdkFrameClock*, gpointer self);
    static void OnMenuItem(GtkMenuItem* item, gpointer self);
    static void OnPopupShown(GtkWidget*, gpointer self);
    static void OnPopupHidden(GtkWidget* popup, gpointer self);
    static void OnUncovered(void* self, const std::vector<GdkRectangle>& areas);

    GtkWidget* BuildMenu(const std::vector<MenuEntry>& entries, bool bar);
    int KeyCode(const GdkEventKey* event) const;
    void ReleaseHeldKeys();

    std::vector<MenuEntry> menu_;
    int scale_;
    std::deque<InputEvent>* held_;

    GtkWidget* window_ = nullptr;
    GtkWidget* menu_bar_ = nullptr;
    GtkWidget* picture_area_ = nullptr;
    GdkWindow* native_window_ = nullptr;
    UncoverWatch uncover_watch_{OnUncovered, this, {}};
    GdkFrameClock* frame_clock_ = nullptr;
    cairo_surface_t* picture_ = nullptr;
    guint stop_signal_sources_[2] = {0, 0};

    std::uint64_t frames_ = 0;
    bool frames_running_ = false;
    bool live_input_ = true;
    bool reported_active_ = true;  // showing the window made the game active
    bool drawn_once_ = false;
    int popups_open_ = 0;
    // Where the menu's pop-ups were on the screen: what they uncover as they close is no
    // paint request, since Windows keeps the picture under a menu.
    std::vector<GdkRectangle> menu_shadows_;
    // The code each held key went down with, by hardware keycode, so that its release
    // matches even if Num Lock changed in between; 0 when not held.
    std::array<std::uint8_t, 256> held_keys_{};
};
