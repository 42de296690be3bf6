#include "replay/recorder.h"

#include <algorithm>

namespace {
// The largest TICK a replay file holds.
constexpr std::int64_t LAST_REPLAY_TICK = 2147483647;
// Lines go to the file in pieces of about this many bytes.
constexpr std::size_t PIECE_BYTES = 65536;

std::uint32_t FileTick(std::int64_t loop_ticks) {
    return static_cast<std::uint32_t>(std::min(loop_ticks, LAST_REPLAY_TICK));
}
}  // namespace

void Recorder::NameProgram(const std::string& version) {
    notes_.program = "velkor2 " + version;
}

void Recorder::DescribeHost(const std::string& host, int speed) {
    notes_.host = host;
    notes_.speed = speed;
}

void Recorder::Add(std::int64_t loop_ticks, const InputEvent& event) {
    const std::uint32_t tick = FileTick(loop_ticks);
    if (!held_.empty() && held_.back().tick != tick) PutHeld();
    if (tick == live_tick_)
        Put({tick, event});
    else
        held_.push_back({tick, event});
}

void Recorder::AddLive(std::int64_t loop_ticks, const InputEvent& event,
                       std::int64_t steady_milliseconds) {
    Add(loop_ticks, event);
    if (first_live_ < 0) first_live_ = steady_milliseconds;
    const std::uint32_t tick = FileTick(loop_ticks);
    // One time a tick: the input that came first.
    if (tick == live_tick_) return;
    live_tick_ = tick;
    const std::int64_t since_first = steady_milliseconds - first_live_;
    Begin();
    AppendLiveLine({tick, static_cast<std::uint32_t>(std::min<std::int64_t>(
                              std::max<std::int64_t>(since_first, 0), 4294967295))},
                   &text_);
    PutHeld();
}

std::string Recorder::Text() const {
    std::string text;
    for (const std::string& piece : pieces_)
        text += piece;
    text += begun_ ? text_ : FormatHead(notes_);
    for (const ReplayEvent& event : held_)
        AppendEventLine(event, &text);
    return text;
}

bool Recorder::Finish(std::string* error) {
    PutHeld();
    file_->Write(text_);
    text_.clear();
    return file_->Finish(error);
}

void Recorder::Begin() {
    if (begun_) return;
    begun_ = true;
    text_ = FormatHead(notes_);
}

void Recorder::Put(const ReplayEvent& event) {
    Begin();
    AppendEventLine(event, &text_);
    Spill();
}

void Recorder::PutHeld() {
    Begin();
    // Taken from the front, so that the held events' memory goes as their lines grow.
    for (; !held_.empty(); held_.pop_front()) {
        AppendEventLine(held_.front(), &text_);
        Spill();
    }
}

void Recorder::Spill() {
    if (text_.size() < PIECE_BYTES) return;
    // A write error stays with the file, which tells it when the recording is finished.
    if (file_ != nullptr)
        file_->Write(text_);
    else
        pieces_.push_back(text_);
    text_.clear();
}
