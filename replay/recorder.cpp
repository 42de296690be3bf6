#include "replay/recorder.h"

#include <algorithm>

namespace {
// The largest TICK a replay file holds.
constexpr std::int64_t LAST_REPLAY_TICK = 2147483647;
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
}

bool Recorder::Finish(std::string* error) {
    file_->Write(Text());
    return file_->Finish(error);
}
