// The GTK host: when the window's input enters the queue, how the loop is paced to the
// display, and what is recorded of everything that entered.
#include "hosts/gtk/gtk_host.h"

#include <cstdio>
#include <deque>

#include <gtk/gtk.h>

#include "hosts/gtk/desktop_window.h"
#include "hosts/gtk/menu_script.h"
#include "replay/replay_cursor.h"
#include "resources/embedded_resources.h"
#include "winapi/gdi/client_surface.h"

namespace {

constexpr int MENU_RESOURCE = 104;

// Pending sources of the main loop, handled without waiting. Bounded, so that a source that is
// always ready cannot keep the game from its next message.
void HandlePendingWindowEvents() {
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WaitForWindowEvent() {
    g_main_context_iteration(nullptr, TRUE);
}

class GtkHost final : public Host {
  public:
    GtkHost(const GtkHostOptions& options, std::vector<MenuEntry> menu)
        : window_(std::move(menu), options.scale, &held_),
          unpaced_(options.unpaced),
          replay_(options.replay != nullptr ? *options.replay : NO_REPLAY),
          recorder_(options.recorder),
          trace_(options.trace) {}

    // The trace ends after the window: the Quit command's line comes once its handler returns.
    // A recording or trace that could not be written makes the run a failure.
    bool Finish(std::string* error) override {
        if (!record_error_.empty()) {
            *error = record_error_;
            return false;
        }
        return trace_ == nullptr || trace_->Finish(error);
    }

    void WindowCreated(const char* title, int client_width, int client_height) override {
        window_.Open(title, client_width, client_height);
        window_.SetLiveInput(replay_.Finished());
    }

    // Shown only now, so that it is not a white box for as long as the game loads.
    void WindowShown() override { window_.Show(); }

    void WindowDestroyed() override {
        window_.Close();
        held_.clear();
        if (recorder_ == nullptr) return;
        recorder_->Finish(&record_error_);
        recorder_ = nullptr;
    }

    void BeginPoll(std::int64_t loop_ticks) override {
        HandlePendingWindowEvents();
        // A menu pulled down holds the loop, as the menu's own loop does on Windows.
        while (window_.IsOpen() && window_.MenuOpen())
            WaitForWindowEvent();
        // Live input enters only at the first poll of each tick, after a replay's events for
        // that tick; so the recording replays to the same order of messages.
        live_input_due_ = loop_ticks != live_input_tick_;
        live_input_tick_ = loop_ticks;
    }

    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override {
        if (replay_.NextDue(loop_ticks, event)) {
            TakeReplayEvent(*event, loop_ticks);
            return true;
        }
        return live_input_due_ && TakeHeld(event, loop_ticks);
    }

    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override {
        window_.SetFramesRunning(false);
        // One event per wait, as a replay delivers them, recorded one tick on: no tick can
        // pass while the game waits, so a replay hands it over in a wait too.
        if (!replay_.Finished()) {
            HandlePendingWindowEvents();
            replay_.TakeNext(event);
            TakeReplayEvent(*event, loop_ticks + 1);
            return true;
        }
        while (held_.empty() && window_.IsOpen())
            WaitForWindowEvent();
        return TakeHeld(event, loop_ticks + 1);
    }

    void WaitForTickSlot() override {
        if (!unpaced_) {
            // One tick per frame: the paint it asks for is shown when the next frame is drawn.
            window_.SetFramesRunning(true);
            while (window_.IsOpen() && window_.Frames() == frame_of_last_tick_)
                WaitForWindowEvent();
            frame_of_last_tick_ = window_.Frames();
        }
        while (window_.IsOpen() && window_.MenuOpen())
            WaitForWindowEvent();
    }

    void PaintEnded(HDC client_surface) override {
        int width = 0;
        int height = 0;
        const std::uint32_t* pixels = ClientSurfacePixels(client_surface, &width, &height);
        window_.Present(pixels, width, height);
    }

    void ShotTaken(HDC) override {}

    void MessageHandled(const HandledMessage& handled) override {
        if (trace_ != nullptr) trace_->Write(handled);
    }

  private:
    // After the last one, live input takes over from the activation the replay left.
    void TakeReplayEvent(const InputEvent& event, std::int64_t loop_ticks) {
        if (event.kind == InputKind::Activate) replay_leaves_active_ = event.argument == 1;
        Record(event, loop_ticks);
        if (replay_.Finished()) window_.TakeOverFromReplay(replay_leaves_active_);
    }

    bool TakeHeld(InputEvent* event, std::int64_t loop_ticks) {
        if (held_.empty()) return false;
        *event = held_.front();
        held_.pop_front();
        Record(*event, loop_ticks);
        return true;
    }

    void Record(const InputEvent& event, std::int64_t loop_ticks) {
        if (recorder_ != nullptr) recorder_->Add(loop_ticks, event);
    }

    static inline const Replay NO_REPLAY{};

    std::deque<InputEvent> held_;
    DesktopWindow window_;
    bool unpaced_;
    ReplayCursor replay_;
    bool replay_leaves_active_ = true;  // showing the window made the game active
    std::int64_t live_input_tick_ = -1;
    bool live_input_due_ = false;
    std::uint64_t frame_of_last_tick_ = 0;
    Recorder* recorder_;
    std::string record_error_;
    TraceWriter* trace_;
};

std::string NoDisplayError() {
    const char* display = g_getenv("DISPLAY");
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    std::string why =
        (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')
            ? std::string("no display to open the window on (DISPLAY is not set)")
            : std::string("cannot open the display ") + (display != nullptr ? display : wayland);
    return why + "; to run without a window: velkor2 --headless --replay FILE";
}

}  // namespace

std::unique_ptr<Host> CreateGtkHost(const GtkHostOptions& options, std::string* error) {
    // Without an accessibility bus GTK would warn on every start.
    g_setenv("NO_AT_BRIDGE", "1", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) {
        *error = NoDisplayError();
        return nullptr;
    }
    const EmbeddedResource* script = FindMenuResource(MENU_RESOURCE);
    if (script == nullptr) {
        *error = "the program has no menu " + std::to_string(MENU_RESOURCE);
        return nullptr;
    }
    std::vector<MenuEntry> menu;
    if (!ParseMenuScript({reinterpret_cast<const char*>(script->bytes), script->size}, script->file,
                         MENU_RESOURCE, &menu, error)) {
        return nullptr;
    }
    return std::make_unique<GtkHost>(options, std::move(menu));
}
