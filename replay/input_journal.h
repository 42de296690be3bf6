// Where live input, a replay's events and the recording meet, for every host: a host hands it
// what it took from its system and asks it what is due at each poll or wait. It keeps the rules
// of delivery (docs/replays.md): a replay's due events first, live input only at the first
// poll of a tick, one event a wait while the game is inactive, a change of focus only when the
// game has not heard it, the focus handed back to the host after a replay; and it records
// everything that enters with the tick it entered at.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "events/input_event.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"

class InputJournal {
  public:
    // The host's steady clock in milliseconds, which the recording notes live input by.
    using Clock = std::function<std::int64_t()>;
    // `recorder` may be nullptr. `handover` runs when the replay's last event has been taken,
    // so that the host reports its focus against the activation the replay left. The journal
    // keeps the replay's events and lets each go once taken: the recording holds it from then.
    InputJournal(Replay replay, Recorder* recorder, Clock clock,
                 std::function<void()> handover = {})
        : replay_(std::move(replay.events)),
          recorder_(recorder),
          clock_(std::move(clock)),
          handover_(std::move(handover)) {}

    bool ReplayPlaying() const { return !replay_.empty(); }

    // Live input, in the order it happened.
    void AddLive(const InputEvent& event) { held_.push_back(event); }
    // Whether the game is to be active (the host has the focus and no pause). Ignored while a
    // replay plays; a change the game has not heard yet is taken back instead.
    void ReportFocus(bool active);
    // What the game last heard (or will hear) of its activation.
    bool ReportedActive() const { return reported_active_; }
    // Uncovered: one held expose stands for any number, as invalid areas merge.
    void AddExpose();
    // The host ends the game (the page's new game): a close ahead of everything due, at the
    // next poll or wait, and outside the recording, which is not the player's input.
    void CloseNow() { close_now_ = true; }
    bool ClosePending() const { return close_now_; }
    // Whether a wait has something to take.
    bool HasHeld() const { return close_now_ || !held_.empty(); }
    // The window is gone: nothing held reaches it. What the last poll had due when it went
    // still enters the recording, as it had entered the queue.
    void WindowGone();

    // A poll's step (3) begins at loop tick T.
    void BeginPoll(std::int64_t loop_ticks);
    // The next event due at this poll, in order; false when none is left.
    bool NextDue(std::int64_t loop_ticks, InputEvent* event);
    // The game waits inactive: the next replay event whatever its tick, else the first held,
    // recorded a tick on (no tick can pass during the wait); false when nothing is held.
    bool TakeForWait(std::int64_t loop_ticks, InputEvent* event);

  private:
    bool TakeReplayed(bool due_only, std::int64_t loop_ticks, InputEvent* event);
    bool TakeHeld(std::int64_t recorded_at, InputEvent* event);
    bool TakeClose(InputEvent* event);

    std::deque<ReplayEvent> replay_;  // what is still to be played
    Recorder* recorder_;
    Clock clock_;
    std::function<void()> handover_;
    std::deque<InputEvent> held_;
    bool reported_active_ = true;  // showing the window made the game active
    bool replay_leaves_active_ = true;
    std::int64_t live_input_tick_ = -1;
    bool live_poll_ = false;  // the poll is its tick's first
    // Of what is held, how much this poll still takes.
    std::size_t live_due_ = 0;
    bool polling_ = false;
    bool close_now_ = false;
};
