// The GTK window that shows the game: its menu bar, the picture of the client area, and the
// keys, menu choices, focus changes and uncovering it brings, held until the loop takes them.
// Its own keys (pause, fullscreen, the picture saved) it keeps from the game.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "events/input_event.h"
#include "hosts/gtk/key_holders.h"
#include "hosts/gtk/menu_script.h"
#include "hosts/gtk/uncover_watch.h"

class DesktopWindow {
  public:
    // What the window brings is appended to `held`, in the order it happened. `scale` is the
    // starting magnification, 0 for the largest whose window fits the screen.
    DesktopWindow(std::vector<MenuEntry> menu, int scale, bool fullscreen,
                  std::deque<InputEvent>* held);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Made hidden; Show puts it on the screen.
    void Open(const char* title, int client_width, int client_height);
    void Show();
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // A paint of the client surface ended (rows top first, 0x00RRGGBB); the window shows these
    // pixels at its next frame, read where they are. They must stay valid while it is open.
    void Present(const std::uint32_t* pixels, int width, int height);

    // While a pop-up of the menu is open, or the menu bar has a selected entry.
    bool MenuOpen() const;

    // Off while a replay plays: keys, focus changes, pausing and uncovering are then ignored;
    // the menu, the close box, fullscreen and the saved picture still work.
    void SetLiveInput(bool live) { live_input_ = live; }
    // Live input takes over from a replay that left the game active or not: a focus that
    // differs from that enters as a change, or the game would stay frozen with the focus.
    void TakeOverFromReplay(bool game_active);

    // Whether a key from a live source (the keyboard, a gamepad) goes to the game now: not
    // while a replay plays or the game is paused. Such keys enter `held` as the keyboard's do.
    bool TakesLiveKeys() const { return live_input_ && !paused_; }

    // What the settings remember of the window: the scale of its picture when not fullscreen.
    int WindowedScale() const { return windowed_scale_; }
    bool Fullscreen() const { return fullscreen_; }

    // The keys the game hears held, and which source holds each: a gamepad's go there too.
    KeyHolders& Keys() { return keys_; }
    // Whether a gamepad's keys go to the game now: as the keyboard's, while the window has the
    // focus, no replay plays, the game is not paused and no menu is open.
    bool TakesPadKeys() const {
        return IsOpen() && TakesLiveKeys() && reported_active_ && !MenuOpen();
    }

  private:
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnStopSignal(gint, GIOCondition, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnPopupKeyPress(GtkWidget* popup, GdkEventKey* event, gpointer self);
    static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnDraw(GtkWidget*, cairo_t* cairo, gpointer self);
    static gboolean OnTitleTimeout(gpointer self);
    static void OnMenuItem(GtkMenuItem* item, gpointer self);
    static void OnPopupShown(GtkWidget*, gpointer self);
    static void OnPopupHidden(GtkWidget* popup, gpointer self);
    static void OnUncovered(void* self, const std::vector<GdkRectangle>& areas);

    GtkWidget* BuildMenu(const std::vector<MenuEntry>& entries, bool bar);
    int StartingScale() const;
    void SetIcons();
    bool TakeHostKey(const GdkEventKey* event);
    void TogglePause();
    void SavePicture();
    void ShowInTitle(const std::string& message);
    void ReportActivation();
    int KeyCode(const GdkEventKey* event) const;
    void ReleaseHeldKeys();

    std::vector<MenuEntry> menu_;
    int scale_;
    bool fullscreen_;
    std::deque<InputEvent>* held_;

    std::string title_;
    int client_width_ = 0;
    int client_height_ = 0;
    GtkWidget* window_ = nullptr;
    GtkWidget* menu_bar_ = nullptr;
    GtkWidget* picture_area_ = nullptr;
    GdkWindow* native_window_ = nullptr;
    UncoverWatch uncover_watch_{OnUncovered, this, {}};
    // The client surface's own pixels, shown as they are; nullptr before the first paint.
    cairo_surface_t* picture_ = nullptr;
    const std::uint32_t* picture_pixels_ = nullptr;
    guint stop_signal_source_ = 0;
    guint title_timeout_ = 0;

    int windowed_scale_ = 1;
    bool live_input_ = true;
    bool paused_ = false;
    bool reported_active_ = true;  // showing the window made the game active
    bool drawn_once_ = false;
    int popups_open_ = 0;
    // Where the menu's pop-ups were on the screen: what they uncover as they close is no
    // paint request, since Windows keeps the picture under a menu.
    std::vector<GdkRectangle> menu_shadows_;
    // The code each held key went down with, by hardware keycode, so that its release
    // matches even if Num Lock changed in between; 0 when not held.
    std::array<std::uint8_t, 256> held_keys_{};
    KeyHolders keys_{held_};
};
