// The GTK window that shows the game, made of rooms with one job each: the picture and its
// scaling, the menu bar, the host's own screens, the picture saved, the title, focus and
// uncovering. The window itself opens and closes them and sorts the keys: its own (pause,
// fullscreen, the picture saved) it keeps from the game; what the game is to hear is held
// until the loop takes it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "hosts/gtk/focus_reports.h"
#include "hosts/gtk/host_screens.h"
#include "hosts/gtk/host_settings.h"
#include "hosts/gtk/key_bindings.h"
#include "hosts/gtk/key_holders.h"
#include "hosts/gtk/menu_bar.h"
#include "hosts/gtk/picture_view.h"
#include "hosts/gtk/window_title.h"
#include "replay/input_journal.h"
#include "resources/menu_script.h"

class DesktopWindow {
  public:
    // What the window brings enters `journal`, in the order it happened. `scale` is the
    // starting magnification, 0 for the largest whose window fits the screen.
    // The records screen shows `bests`.
    DesktopWindow(std::vector<MenuEntry> menu, int scale, bool fullscreen, InputJournal* journal,
                  PersonalBests* bests);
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
    void Present(const std::uint32_t* pixels, int width, int height) {
        picture_.Present(pixels, width, height);
    }

    // Runs `then` once, soon after the first picture is drawn.
    void AfterFirstFrame(std::function<void()> then) { after_first_frame_ = std::move(then); }

    // While a pop-up of the menu is open, or the menu bar has a selected entry.
    bool MenuOpen() const { return menu_.IsOpen(); }

    // Live input takes over from a replay that left the game active or not: a focus that
    // differs from that enters as a change, or the game would stay frozen with the focus.
    void TakeOverFromReplay();

    // Whether a key from a live source (the keyboard, a gamepad) goes to the game now: not
    // while a replay plays or the game is paused. Such keys enter the journal as the
    // keyboard's do.
    bool TakesLiveKeys() const { return LiveInput() && !screens_.Paused(); }

    // A short note over the picture, never in it.
    void ShowNote(const std::string& note) { screens_.ShowNote(note); }
    // The ghost's ball over the picture, drawn with the next frame.
    void ShowGhost(bool shown, int x = 0, int y = 0) {
        screens_.SetGhost(shown, x, y, picture_.Width());
    }

    // What the settings remember of the window: the scale of its picture when not fullscreen.
    int WindowedScale() const { return picture_.WindowedScale(); }
    bool Fullscreen() const { return fullscreen_; }

    // The player's keys, translated before the game hears them.
    void BindKeys(const KeyBindings& bindings) { bindings_ = bindings; }
    const KeyBindings& Bindings() const { return bindings_; }

    // The options screen shows `current()` as it opens and tells `changed` of each change.
    void SetOptions(std::function<HostSettings()> current,
                    std::function<HostSettings(const HostSettings&)> changed) {
        current_options_ = std::move(current);
        options_changed_ = std::move(changed);
    }
    // A line on the options screen, such as why a change was not saved.
    void SayOnOptions(std::string text) { screens_.Options().Say(std::move(text)); }
    // The window at this scale of its picture, or the largest the screen has room for, when
    // not fullscreen and from then on; returns the scale it took.
    int SetScale(int scale);
    void SetFullscreen(bool fullscreen);
    // The menu bar's entries replaced, as for another language.
    void SetMenu(std::vector<MenuEntry> menu);

    // The keys the game hears held, and which source holds each: a gamepad's go there too.
    KeyHolders& Keys() { return keys_; }
    // Whether a gamepad's keys go to the game now: as the keyboard's, while the window has the
    // focus, no replay plays, the game is not paused and no menu is open.
    bool TakesPadKeys() const {
        return IsOpen() && TakesLiveKeys() && journal_->ReportedActive() && !MenuOpen();
    }
    // A pad's button went down (SDL's number of it), which the options screen may be waiting
    // for.
    void PadButtonPressed(int button);

  private:
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnStopSignal(gint, GIOCondition, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static void OnActiveChanged(GObject*, GParamSpec*, gpointer self);
    static void OnMenuClosed(GtkMenuShell*, gpointer self);
    static gboolean OnClick(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);

    // Off while a replay plays: keys, focus changes, pausing and uncovering are then ignored;
    // the menu, the close box, fullscreen and the saved picture still work.
    bool LiveInput() const { return !journal_->ReplayPlaying(); }
    void SetIcons();
    bool TakeHostKey(const GdkEventKey* event);
    bool RepeatOfOwnKey(const GdkEventKey* event);
    void TogglePause();
    void OpenRecords();
    void OpenOptions();
    void PressOnOptions(const GdkEventKey* event);
    void AfterOptions();
    void ReportActivation();
    int KeyCode(const GdkEventKey* event) const;
    void ReleaseHeldKeys();

    int scale_;
    bool fullscreen_;
    InputJournal* journal_;
    PersonalBests* bests_;

    std::function<void()> after_first_frame_;
    GtkWidget* window_ = nullptr;
    std::function<HostSettings()> current_options_;
    std::function<HostSettings(const HostSettings&)> options_changed_;
    HostScreens screens_{[this](const HostSettings& chosen) {
                             return options_changed_ ? options_changed_(chosen) : chosen;
                         },
                         [this] { return current_options_ ? current_options_() : HostSettings{}; },
                         bests_,
                         [this] {
                             picture_.Redraw();
                         }};
    PictureView picture_{&screens_};
    MenuBar menu_;
    FocusReports focus_;
    WindowTitle title_;
    guint stop_signal_source_ = 0;

    KeyBindings bindings_;
    // The code each held key went down with, by hardware keycode, so that its release
    // matches even if Num Lock changed in between; 0 when not held.
    std::array<std::uint8_t, 256> held_keys_{};
    // The window's own keys held down, by hardware keycode.
    std::bitset<256> own_keys_down_;
    KeyHolders keys_{[this](const InputEvent& event) {
        journal_->AddLive(event);
    }};
};
