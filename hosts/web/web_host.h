// The browser page: keys, menu commands and focus come from the page's script and enter the
// queue as the GTK window's do; frames go to the page's canvas; the loop ticks on the tick
// schedule and waits on the browser's animation frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "hosts/web/page_records.h"
#include "pacing/tick_schedule.h"
#include "replay/input_journal.h"
#include "replay/recorder.h"
#include "replay/trace_sink.h"
#include "winapi/host.h"

class WebHost final : public Host {
  public:
    // The replay (may be empty) is played and let go; the trace (nullptr: none) and the game's
    // state must outlive the host.
    WebHost(Replay replay, TraceSink* trace, const GameState& state);

    void WindowCreated(const char*, int, int) override {}
    void WindowShown() override;
    void WindowDestroyed() override;
    void BeginPoll(std::int64_t loop_ticks) override;
    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override;
    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override;
    void WaitForTickSlot() override;
    void PaintEnded(HDC client_surface) override;
    void ShotTaken(HDC) override {}
    void MessageHandled(const HandledMessage& handled) override;

    // From the page, held until the next tick's first poll. Ignored while a replay plays.
    void AddLive(const InputEvent& event);
    // The page gained or lost focus (or was hidden).
    void PageActive(bool active);
    // A pulled-down menu holds the ticks, as the menu's own loop does on Windows.
    void MenuOpen(bool open) { menu_open_ = open; }
    // Ends the game as the close box would, to start another.
    void Close() { journal_.CloseNow(); }

    std::string Recording() const { return recorder_.Text(); }

  private:
    Recorder recorder_;
    InputJournal journal_;
    // The page's input counts once the window is shown and no replay plays.
    bool live_input_ = false;
    bool menu_open_ = false;
    TickSchedule schedule_;
    int ticks_owed_ = 0;
    TraceSink* trace_;
    PageRecords records_;
    // The last frame in the canvas's byte order (R, G, B, A), which the page draws from in
    // place at its next animation frame.
    std::vector<std::uint32_t> shown_;
};
