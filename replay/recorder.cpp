#include "replay/recorder.h"

#include <algorithm>

namespace {
// The largest TICK a replay file holds.
constexpr std::int64_t LAST_REPLAY_TICK = 2147483647;
// Lines go to the file in pieces of about this many bytes.
constexpr std::size_t PIECE_BYTES = 65536;
}  // namespace

void Recorder::NameProgram(const std::string& version) {
    recorded_.notes.program = "velkor2 " + version;
}

void Recorder::DescribeHost(const std::string& host, int speed) {
    recorded_.notes.host = host;
    recorded_.notes.speed = speed;
}

void Recorder::Add(std::int64_t loop_ticks, const InputEvent& event) {
    const std::int64_t tick = loop_ticks < LAST_REPLAY_TICK ? loop_ticks : LAST_REPLAY_TICK;
    recorded_.events.push_back({static_cast<std::uint32_t>(tick), event});
    WriteReady(false);
}

void Recorder::AddLive(std::int64_t loop_ticks, const InputEvent& event,
                       std::int64_t steady_milliseconds) {
    Add(loop_ticks, event);
    if (first_live_ < 0) first_live_ = steady_milliseconds;
    const std::uint32_t tick = recorded_.events.back().tick;
    std::vector<LiveTime>& times = recorded_.notes.live_times;
    // One time a tick: the input that came first.
    if (!times.empty() && times.back().tick == tick) return;
    const std::int64_t since_first = steady_milliseconds - first_live_;
    times.push_back({tick, static_cast<std::uint32_t>(std::min<std::int64_t>(
                               std::max<std::int64_t>(since_first, 0), 4294967295))});
    WriteReady(false);
}

bool Recorder::Finish(std::string* error) {
    if (file_ == nullptr) return true;
    WriteReady(true);
    return file_->Finish(error);
}

// The lines come out as FormatReplay writes them. Ticks never go back, and a tick's live time
// goes ahead of all its events: the events of the last tick wait until it has its time, or
// until a later tick or the end shows that it has none.
void Recorder::WriteReady(bool ended) {
    if (file_ == nullptr) return;
    if (!head_written_) {
        lines_ = FormatHead(recorded_.notes);
        head_written_ = true;
    }
    const std::deque<ReplayEvent>& events = recorded_.events;
    const std::vector<LiveTime>& times = recorded_.notes.live_times;
    const bool last_tick_timed =
        !events.empty() && !times.empty() && times.back().tick == events.back().tick;
    auto write_live_until = [&](std::uint64_t tick) {
        for (; live_times_written_ < times.size() && times[live_times_written_].tick <= tick;
             ++live_times_written_)
            AppendLiveLine(times[live_times_written_], &lines_);
    };
    for (; events_written_ < events.size(); ++events_written_) {
        const ReplayEvent& event = events[events_written_];
        if (!ended && !last_tick_timed && event.tick == events.back().tick) break;
        write_live_until(event.tick);
        AppendEventLine(event, &lines_);
        if (lines_.size() >= PIECE_BYTES) {
            // A write error stays with the file, which tells it when the recording is finished.
            file_->Write(lines_);
            lines_.clear();
        }
    }
    if (!ended) return;
    write_live_until(4294967295);
    file_->Write(lines_);
    lines_.clear();
}
