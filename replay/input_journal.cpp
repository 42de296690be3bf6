#include "replay/input_journal.h"

#include <algorithm>

void InputJournal::ReportFocus(bool active) {
    if (ReplayPlaying() || active == reported_active_) return;
    reported_active_ = active;
    // Focus that leaves and comes back before the game has heard of it changed nothing.
    const auto pending = std::find_if(held_.rbegin(), held_.rend(), [](const InputEvent& event) {
        return event.kind == InputKind::Activate;
    });
    if (pending != held_.rend()) {
        held_.erase(std::next(pending).base());
        return;
    }
    held_.push_back({InputKind::Activate, active ? 1u : 0u});
}

void InputJournal::AddExpose() {
    if (std::none_of(held_.begin(), held_.end(),
                     [](const InputEvent& event) { return event.kind == InputKind::Expose; }))
        held_.push_back({InputKind::Expose, 0});
}

void InputJournal::WindowGone() {
    InputEvent event;
    while (polling_ && NextDue(live_input_tick_, &event)) {
    }
    held_.clear();
    live_due_ = 0;
    close_now_ = false;
}

void InputJournal::BeginPoll(std::int64_t loop_ticks) {
    // Live input enters only at the first poll of each tick, after a replay's events for that
    // tick; so the recording replays to the same order of messages.
    live_poll_ = loop_ticks != live_input_tick_;
    live_due_ = live_poll_ ? held_.size() : 0;
    live_input_tick_ = loop_ticks;
    polling_ = true;
}

bool InputJournal::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    if (TakeClose(event)) return true;
    if (TakeReplayed(true, loop_ticks, event)) return true;
    if (live_due_ > 0 && TakeHeld(loop_ticks, event)) {
        --live_due_;
        return true;
    }
    polling_ = false;
    return false;
}

bool InputJournal::TakeForWait(std::int64_t loop_ticks, InputEvent* event) {
    return TakeClose(event) || TakeReplayed(false, loop_ticks + 1, event) ||
           TakeHeld(loop_ticks + 1, event);
}

bool InputJournal::TakeReplayed(bool due_only, std::int64_t recorded_at, InputEvent* event) {
    if (replay_.empty() || (due_only && replay_.front().tick > recorded_at)) return false;
    *event = replay_.front().event;
    replay_.pop_front();
    if (recorder_ != nullptr) recorder_->Add(recorded_at, *event);
    if (event->kind == InputKind::Activate) replay_leaves_active_ = event->argument == 1;
    if (ReplayPlaying()) return true;
    // The replay is over: live input takes over from the activation it left, and what the
    // host reports now enters at this poll as if it had been held at its start.
    reported_active_ = replay_leaves_active_;
    if (handover_) handover_();
    if (due_only && live_poll_) live_due_ = held_.size();
    return true;
}

bool InputJournal::TakeHeld(std::int64_t recorded_at, InputEvent* event) {
    if (held_.empty()) return false;
    *event = held_.front();
    held_.pop_front();
    if (recorder_ != nullptr) recorder_->AddLive(recorded_at, *event, clock_());
    return true;
}

bool InputJournal::TakeClose(InputEvent* event) {
    if (!close_now_) return false;
    close_now_ = false;
    *event = {InputKind::Close, 0};
    return true;
}
