#include "replay/recorder.h"

namespace {
// The largest TICK a replay file holds.
constexpr std::int64_t LAST_REPLAY_TICK = 2147483647;
}  // namespace

void Recorder::Add(std::int64_t loop_ticks, const InputEvent& event) {
    const std::int64_t tick = loop_ticks < LAST_REPLAY_TICK ? loop_ticks : LAST_REPLAY_TICK;
    recorded_.events.push_back({static_cast<std::uint32_t>(tick), event});
}

bool Recorder::Finish(std::string* error) {
    file_->Write(Text());
    return file_->Finish(error);
}
