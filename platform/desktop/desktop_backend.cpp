// The desktop backend: when the window's input enters the queue, how the loop is paced to the
// display, and the recording of everything that entered.
#include "platform/desktop_backend.h"

#include <cstdio>
#include <deque>

#include <gtk/gtk.h>

#include "game/game_state.h"
#include "platform/client_surface.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/menu_script.h"
#include "platform/gdi/embedded_resources.h"
#include "platform/output_file.h"
#include "platform/trace_line.h"

namespace {

constexpr int MENU_RESOURCE = 104;
constexpr std::int64_t LAST_REPLAY_TICK = 2147483647;

// Pending sources of the main loop, handled without waiting. Bounded, so that a source that is
// always ready cannot keep the game from its next message.
void HandlePendingWindowEvents() {
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WaitForWindowEvent() {
    g_main_context_iteration(nullptr, TRUE);
}

class DesktopBackend final : public Backend {
  public:
    DesktopBackend(const DesktopOptions& options, std::vector<MenuEntry> menu)
        : window_(std::move(menu), options.scale, &held_),
          unpaced_(options.unpaced),
          replay_(options.replay) {}

    // The trace ends after the window: the Quit command's line comes once its handler returns.
    // A recording or trace that could not be written makes the run a failure.
    bool Finish(std::string* error) override {
        if (!record_error_.empty()) {
            *error = record_error_;
            return false;
        }
        return !tracing_ || trace_.Finish(error);
    }

    // Opens the outputs now, so that an unwritable path stops the game before it starts.
    bool OpenOutputs(const DesktopOptions& options, std::string* error) {
        recording_ = !options.record_path.empty();
        tracing_ = !options.trace_path.empty();
        return (!recording_ || record_.Open(options.record_path, "recording", error)) &&
               (!tracing_ || trace_.Open(options.trace_path, "trace", error));
    }

    void WindowCreated(const char* title, int client_width, int client_height) override {
        window_.Open(title, client_width, client_height);
        window_.SetLiveInput(ReplayFinished());
    }

    // Shown only now, so that it is not a white box for as long as the game loads.
    void WindowShown() override { window_.Show(); }

    void WindowDestroyed() override {
        window_.Close();
        held_.clear();
        if (!recording_) return;
        recording_ = false;
        record_.Write(FormatReplay(recorded_));
        record_.Finish(&record_error_);
    }

    void DeliverDue(std::int64_t loop_ticks) override {
        HandlePendingWindowEvents();
        // A menu pulled down holds the loop, as the menu's own loop does on Windows.
        while (window_.IsOpen() && window_.MenuOpen())
            WaitForWindowEvent();
        if (replay_) {
            while (!ReplayFinished() && replay_->events[next_replay_].tick <= loop_ticks) {
                DeliverNextReplayEvent(loop_ticks);
            }
        }
        // Live input enters only at the first poll of each tick, where a replay's events for
        // that tick enter too; so the recording replays to the same order of messages.
        if (loop_ticks == live_input_tick_) return;
        live_input_tick_ = loop_ticks;
        while (!held_.empty()) {
            Deliver(held_.front(), loop_ticks);
            held_.pop_front();
        }
    }

    void WaitForInput(std::int64_t loop_ticks) override {
        window_.SetFramesRunning(false);
        // One event per wait, as a replay delivers them, recorded one tick on: no tick can
        // pass while the game waits, so a replay hands it over in a wait too.
        if (!ReplayFinished()) {
            HandlePendingWindowEvents();
            DeliverNextReplayEvent(loop_ticks + 1);
            return;
        }
        while (held_.empty() && window_.IsOpen())
            WaitForWindowEvent();
        if (held_.empty()) return;
        Deliver(held_.front(), loop_ticks + 1);
        held_.pop_front();
    }

    void BeforeLoopTick() override {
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
        const char* event_name = tracing_ ? TraceEventName(handled) : nullptr;
        if (event_name == nullptr) return;
        trace_line_.clear();
        AppendTraceLine(&trace_line_, event_name, handled, game);
        trace_.Write(trace_line_);
    }

  private:
    bool ReplayFinished() const { return !replay_ || next_replay_ == replay_->events.size(); }

    // After the last one, live input takes over from the activation the replay left.
    void DeliverNextReplayEvent(std::int64_t loop_ticks) {
        const InputEvent& event = replay_->events[next_replay_++].event;
        if (event.kind == InputKind::Activate) replay_leaves_active_ = event.argument == 1;
        Deliver(event, loop_ticks);
        if (ReplayFinished()) window_.TakeOverFromReplay(replay_leaves_active_);
    }

    void Deliver(const InputEvent& event, std::int64_t loop_ticks) {
        QueueInput(event);
        if (!recording_) return;
        const std::int64_t tick = loop_ticks < LAST_REPLAY_TICK ? loop_ticks : LAST_REPLAY_TICK;
        recorded_.events.push_back({static_cast<std::uint32_t>(tick), event});
    }

    std::deque<InputEvent> held_;
    DesktopWindow window_;
    bool unpaced_;
    std::optional<Replay> replay_;
    std::size_t next_replay_ = 0;
    bool replay_leaves_active_ = true;  // showing the window made the game active
    std::int64_t live_input_tick_ = -1;
    std::uint64_t frame_of_last_tick_ = 0;
    bool recording_ = false;
    OutputFile record_;
    std::string record_error_;
    Replay recorded_;
    bool tracing_ = false;
    OutputFile trace_;
    std::string trace_line_;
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

std::unique_ptr<Backend> CreateDesktopBackend(const DesktopOptions& options, std::string* error) {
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
    auto backend = std::make_unique<DesktopBackend>(options, std::move(menu));
    if (!backend->OpenOutputs(options, error)) return nullptr;
    return backend;
}
