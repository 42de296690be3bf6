// The GTK host: when the window's input enters the queue, how the loop's ticks are paced on
// the monotonic clock, and what is recorded of everything that entered.
#include "hosts/gtk/gtk_host.h"

#include <cstdio>
#include <optional>

#include <gtk/gtk.h>

#include "cli/printable_text.h"
#include "hosts/gtk/desktop_window.h"
#include "hosts/gtk/display_loss.h"
#include "hosts/gtk/gamepads.h"
#include "hosts/gtk/ghost.h"
#include "hosts/gtk/host_settings.h"
#include "hosts/gtk/key_bindings.h"
#include "hosts/gtk/records_texts.h"
#include "pacing/tick_schedule.h"
#include "pacing/tick_slots.h"
#include "records/live_check.h"
#include "records/personal_bests.h"
#include "replay/input_journal.h"
#include "resources/embedded_resources.h"
#include "resources/menu_script.h"
#include "resources/resource_ids.h"
#include "winapi/gdi/client_surface.h"

namespace {

bool LoadMenu(const std::string& language, std::vector<MenuEntry>* menu, std::string* error) {
    const EmbeddedResource* script =
        language == "en" ? FindEnglishMenuResource(MENU_RESOURCE) : FindMenuResource(MENU_RESOURCE);
    if (script == nullptr) {
        *error = "the program has no menu " + std::to_string(MENU_RESOURCE);
        return false;
    }
    return ParseMenuScript({reinterpret_cast<const char*>(script->bytes), script->size},
                           script->file, MENU_RESOURCE, menu, error);
}

// Pending sources of the main loop, handled without waiting. Bounded, so that a source that is
// always ready cannot keep the game from its next message.
void HandlePendingWindowEvents() {
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WaitForWindowEvent() {
    g_main_context_iteration(nullptr, TRUE);
}

constexpr std::int64_t MICROSECONDS = 1000000;  // g_get_monotonic_time counts these

// A main-loop source that wakes the wait for the next tick at its ready time, to the
// microsecond the main loop allows.
gboolean OnTickDue(GSource* source, GSourceFunc, gpointer) {
    g_source_set_ready_time(source, -1);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs TICK_TIMER_FUNCS = {nullptr, nullptr, OnTickDue, nullptr, nullptr, nullptr};

std::string RecordsFolder() {
    return std::string(g_get_user_data_dir()) + "/velkor2/records";
}

class GtkHost final : public Host {
  public:
    GtkHost(const GtkHostOptions& options, std::vector<MenuEntry> menu, std::string language,
            HostSettings settings, bool save_settings)
        : bests_(RecordsFolder()),
          journal_(
              options.replay != nullptr ? std::move(*options.replay) : Replay{}, options.recorder,
              [] { return g_get_monotonic_time() / 1000; },
              [this] { window_.TakeOverFromReplay(); }),
          window_(std::move(menu), options.scale != 0 ? options.scale : settings.scale,
                  settings.fullscreen, &journal_, &bests_),
          unpaced_(options.unpaced),
          scale_given_(options.scale != 0),
          speed_given_(options.speed != 0),
          speed_(options.speed != 0    ? options.speed
                 : settings.speed != 0 ? settings.speed
                                       : DEFAULT_TICKS_PER_SECOND),
          language_(std::move(language)),
          settings_(settings),
          save_settings_(save_settings),
          recorder_(options.recording_written ? options.recorder : nullptr),
          recording_(options.runs != nullptr ? options.recorder : nullptr),
          runs_(recording_ != nullptr ? options.runs : nullptr),
          trace_(options.trace),
          tick_timer_(g_source_new(&TICK_TIMER_FUNCS, sizeof(GSource))) {
        g_source_attach(tick_timer_, nullptr);
        if (options.recorder != nullptr)
            options.recorder->DescribeHost("gtk", unpaced_ ? 0 : speed_);
        if (runs_ != nullptr) {
            std::vector<std::string> errors;
            bests_.Load(&errors);
            for (const std::string& error : errors)
                std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
        }
        KeyBindings bindings;
        std::string error;
        if (bindings.Bind(settings.keys, &error))
            window_.BindKeys(bindings);
        else
            std::fprintf(stderr, "velkor2: settings %s: %s; the keys are as they always were\n",
                         MessageText(HostSettingsPath()).c_str(), MessageText(error).c_str());
        window_.SetOptions([this] { return OptionsNow(); },
                           [this](const HostSettings& chosen) { return ChangeOptions(chosen); });
    }

    ~GtkHost() override {
        g_source_destroy(tick_timer_);
        g_source_unref(tick_timer_);
    }

    // The trace ends after the window: the Quit command's line comes once its handler returns.
    // A recording or trace that could not be written makes the run a failure, each told, and
    // the other is still kept whole.
    bool Finish(std::string* error) override {
        if (runs_ != nullptr) {
            runs_->GameEnded();
            KeepEndedRuns();
        }
        if (trace_ != nullptr) trace_->Finish(&trace_error_);
        trace_ = nullptr;
        *error = JoinErrors({record_error_, trace_error_});
        return error->empty();
    }

    void WindowCreated(const char* title, int client_width, int client_height) override {
        window_.Open(title, client_width, client_height);
        // SDL's start takes milliseconds that the first frame need not wait for; a pad
        // plugged in before it is found at the pads' first poll all the same.
        window_.AfterFirstFrame([this] {
            gamepads_.emplace(
                &window_.Keys(), [this] { return window_.TakesPadKeys(); }, &window_.Bindings(),
                [this](int button) { window_.PadButtonPressed(button); });
        });
    }

    // Shown only now, so that it is not a white box for as long as the game loads.
    void WindowShown() override { window_.Show(); }

    void WindowDestroyed() override {
        SaveSettings();
        gamepads_.reset();
        window_.Close();
        journal_.WindowGone();
        if (recorder_ == nullptr) return;
        recorder_->Finish(&record_error_);
        recorder_ = nullptr;
    }

    void BeginPoll(std::int64_t loop_ticks) override {
        // The first poll of a tick waits for its slot, so that input arriving until then
        // reaches that tick (live input enters only at a tick's first poll), and its paint is
        // shown as soon as it ends.
        if (loop_ticks != poll_tick_) WaitUntilTickDue();
        poll_tick_ = loop_ticks;
        HandlePendingWindowEvents();
        // A menu pulled down holds the loop, as the menu's own loop does on Windows.
        while (window_.IsOpen() && window_.MenuOpen())
            WaitForWindowEvent();
        journal_.BeginPoll(loop_ticks);
    }

    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override {
        return journal_.NextDue(loop_ticks, event);
    }

    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override {
        // A replay hands its next event over at once; live input is waited for.
        if (journal_.ReplayPlaying())
            HandlePendingWindowEvents();
        else
            while (!journal_.HasHeld() && window_.IsOpen())
                WaitForWindowEvent();
        return journal_.TakeForWait(loop_ticks, event);
    }

    // Ticks at the speed on the monotonic clock, whatever the display; the window shows the
    // paint of each tick as soon as it ends.
    void WaitForTickSlot() override {
        WaitUntilTickDue();
        if (slots_.has_value()) slots_->TakeTick();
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
        if (runs_ != nullptr) {
            runs_->MessageHandled(handled);
            FollowGhost();
            KeepEndedRuns();
        }
        if (trace_ == nullptr || trace_->Write(handled)) return;
        // A trace that cannot be written ends the game at once, as the close box would; the
        // recording is kept.
        trace_->Finish(&trace_error_);
        trace_ = nullptr;
        journal_.AddLive({InputKind::Close, 0});
    }

  private:
    // With the ghost on, the best of the run's level runs beside it from its start key.
    void FollowGhost() {
        const RunResult* run = runs_->Current();
        if (run == nullptr) {
            if (ghost_started_) ghost_.Stop();
            ghost_started_ = false;
            window_.ShowGhost(false);
            return;
        }
        if (!ghost_started_ && settings_.ghost && bests_.Best(run->level).has_value())
            ghost_.Start(bests_.BestPath(run->level));
        ghost_started_ = true;
        int x = 0;
        int y = 0;
        const bool shown = ghost_.At(run->ticks, runs_->ScrollOffset(), &x, &y);
        window_.ShowGhost(shown, x, y);
    }

    // Each run that ended is kept among the player's records; a new best is said over the
    // picture.
    void KeepEndedRuns() {
        const std::vector<RunResult>& results = runs_->results();
        for (; runs_kept_ < results.size(); ++runs_kept_) {
            const Replay& recorded = recording_->Recorded();
            KeptRun run{results[runs_kept_], PlayedLive(recorded, results[runs_kept_]),
                        unpaced_ ? 0 : speed_, DateNow()};
            bool new_best = false;
            std::string error;
            if (!bests_.Record(run, recorded, &new_best, &error))
                std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
            if (new_best)
                window_.ShowNote(RecordsSaid(
                    RecordsText::NewBest, language_ == "ja",
                    {std::to_string(run.result.level), std::to_string(run.result.ticks)}));
        }
    }

    // Until the tick's slot allows it, handling the window's events meanwhile: a key that
    // comes while the slot is open is taken at once.
    void WaitUntilTickDue() {
        if (unpaced_) return;
        if (!slots_.has_value()) slots_.emplace(speed_, MICROSECONDS, g_get_monotonic_time());
        while (window_.IsOpen() && !slots_->Open(g_get_monotonic_time(), journal_.HasHeld())) {
            g_source_set_ready_time(tick_timer_, slots_->WakeTime(journal_.HasHeld()));
            WaitForWindowEvent();
        }
    }

    // What the options screen shows: the settings this start plays with.
    HostSettings OptionsNow() {
        shown_ = settings_;
        shown_.speed = speed_;
        shown_.scale = window_.WindowedScale();
        shown_.fullscreen = window_.Fullscreen();
        shown_.language = language_;
        return shown_;
    }

    // Applied at once and saved; what the command line gave and the player did not change
    // there stays unsaved.
    HostSettings ChangeOptions(HostSettings chosen) {
        if (chosen.speed != shown_.speed) {
            speed_ = settings_.speed = chosen.speed;
            speed_given_ = false;
            slots_.reset();
        }
        if (chosen.scale != shown_.scale) {
            chosen.scale = window_.SetScale(chosen.scale);
            settings_.scale = chosen.scale;
            scale_given_ = false;
        }
        if (chosen.fullscreen != shown_.fullscreen) {
            window_.SetFullscreen(chosen.fullscreen);
            settings_.fullscreen = chosen.fullscreen;
        }
        if (chosen.keys != shown_.keys) {
            KeyBindings bindings;
            std::string error;
            // The options screen binds only what binds.
            if (bindings.Bind(chosen.keys, &error)) window_.BindKeys(bindings);
            settings_.keys = chosen.keys;
        }
        settings_.ghost = chosen.ghost;
        if (chosen.language != shown_.language) {
            std::vector<MenuEntry> menu;
            std::string error;
            if (LoadMenu(chosen.language, &menu, &error)) window_.SetMenu(std::move(menu));
            language_ = settings_.language = chosen.language;
        }
        shown_ = chosen;
        std::string error;
        if (!save_settings_)
            error = HostSettingsPath() + " cannot be read, so it is left as it is";
        else if (!SaveHostSettings(HostSettingsPath(), settings_, &error))
            std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
        window_.SayOnOptions(error);
        return chosen;
    }

    // What the window was like at the end, for the next run, but never what the command line
    // gave; a file that could not be read is left for its owner to mend.
    void SaveSettings() {
        HostSettings now = settings_;
        if (!scale_given_) now.scale = window_.WindowedScale();
        now.fullscreen = window_.Fullscreen();
        if (!unpaced_ && !speed_given_) now.speed = speed_;
        if (!save_settings_ ||
            (now.scale == settings_.scale && now.fullscreen == settings_.fullscreen &&
             now.speed == settings_.speed)) {
            return;
        }
        std::string error;
        if (!SaveHostSettings(HostSettingsPath(), now, &error))
            std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
    }

    PersonalBests bests_;
    InputJournal journal_;
    DesktopWindow window_;
    std::optional<Gamepads> gamepads_;  // while the window is open
    bool unpaced_;
    // What the command line gave is for this start only.
    bool scale_given_;
    bool speed_given_;
    int speed_;
    std::string language_;
    HostSettings settings_;  // as read at the start, and as the options screen saved them
    HostSettings shown_;     // as the options screen shows them
    bool save_settings_;
    std::int64_t poll_tick_ = -1;
    std::optional<TickSlots> slots_;
    Recorder* recorder_;  // while its file is to be written
    std::string record_error_;
    const Recorder* recording_;
    RunWatch* runs_;
    std::size_t runs_kept_ = 0;
    Ghost ghost_;
    bool ghost_started_ = false;  // for the run going on
    TraceSink* trace_;
    std::string trace_error_;
    GSource* tick_timer_;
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
    // Pango has fontconfig read its configuration in a thread from the font map's making: made
    // now, that overlaps the display's opening instead of holding up the menu bar's first
    // layout.
    pango_cairo_font_map_get_default();
    if (!gtk_init_check(nullptr, nullptr)) {
        *error = NoDisplayError();
        return nullptr;
    }
    if (options.display_lost) WatchForDisplayLoss(options.display_lost);
    HostSettings settings;
    std::string settings_error;
    const bool settings_read = LoadHostSettings(HostSettingsPath(), &settings, &settings_error);
    if (!settings_read) {
        std::fprintf(stderr, "velkor2: %s; the defaults are used and the file is left as it is\n",
                     MessageText(settings_error).c_str());
    }
    const std::string& language = options.language.empty() ? settings.language : options.language;
    std::vector<MenuEntry> menu;
    if (!LoadMenu(language, &menu, error)) return nullptr;
    return std::make_unique<GtkHost>(options, std::move(menu), language, settings, settings_read);
}
