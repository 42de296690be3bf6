#include "hosts/headless/headless_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/printable_text.h"
#include "shots/png_writer.h"
#include "signals/stop_signals.h"
#include "winapi/gdi/client_surface.h"

namespace {

// The loop ticks the run will take: the tick of its last event.
std::int64_t LastTick(const Replay& replay) {
    return replay.events.empty() ? 0 : replay.events.back().tick;
}

}  // namespace

HeadlessHost::HeadlessHost(const Replay& replay, TraceSink* trace, std::string shots_folder,
                           VideoWriter* video, RunWatch* runs, int hold_frames)
    : cursor_(replay),
      trace_(trace),
      shots_folder_(std::move(shots_folder)),
      video_(video),
      runs_(runs),
      hold_frames_(hold_frames),
      progress_(video != nullptr ? stderr : nullptr, LastTick(replay)) {}

bool HeadlessHost::TakeClose(InputEvent* event) {
    // The replay is spent: close as the close box would instead of ticking on for ever.
    if (close_sent_) return false;
    close_sent_ = true;
    *event = {InputKind::Close, 0};
    return true;
}

void HeadlessHost::BeginPoll(std::int64_t loop_ticks) {
    // Interrupted, the run ends as a failed output ends it; the program says why.
    if (stop_signal_ == 0 && CaughtStopSignal() != 0) {
        stop_signal_ = CaughtStopSignal();
        failed_ = true;
    }
    Film(loop_ticks);
    // The close comes at a poll of its own, after whatever the last events asked for.
    close_due_ = cursor_.Finished();
}

bool HeadlessHost::NextDue(std::int64_t loop_ticks, InputEvent* event) {
    // A failed run closes at once: nothing more it does could be kept.
    if (failed_) return TakeClose(event);
    if (close_due_) {
        close_due_ = false;
        return TakeClose(event);
    }
    return cursor_.NextDue(loop_ticks, event);
}

bool HeadlessHost::WaitForInput(std::int64_t, InputEvent* event) {
    if (failed_) return TakeClose(event);
    return cursor_.TakeNext(event) || TakeClose(event);
}

void HeadlessHost::Film(std::int64_t loop_ticks) {
    // The first poll after tick T comes once T's paint is done and before T's events: frame T
    // is the client area then. A tick that painted nothing shows the last picture again.
    if (video_ == nullptr || failed_ || client_surface_ == nullptr) return;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(client_surface_, &width, &height);
    std::string error;
    while (video_->frames() <= loop_ticks) {
        if (!video_->AddFrame(pixels, &error)) return Fail(error);
    }
    progress_.Update(loop_ticks);
}

void HeadlessHost::Fail(const std::string& error) {
    progress_.End();
    std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
    failed_ = true;
}

void HeadlessHost::ShotTaken(HDC client_surface) {
    if (shots_folder_.empty() || failed_) return;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(client_surface, &width, &height);
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", ++shots_written_);
    std::string path = shots_folder_ + (shots_folder_.back() == '/' ? "" : "/") + name;
    std::string error;
    std::string written;
    if (pixels == nullptr) {
        Fail("cannot write " + path + ": the window has no client area");
    } else if (!WritePngAside(path.c_str(), pixels, width, height, &written, &error)) {
        Fail(error);
    } else {
        shots_.push_back({written, path});
    }
}

bool HeadlessHost::PublishShots(std::string* error) {
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        if (std::rename(shots_[i].written.c_str(), shots_[i].path.c_str()) != 0) {
            *error = "cannot write " + shots_[i].path + ": " + std::strerror(errno);
            shots_.erase(shots_.begin(), shots_.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
    }
    shots_.clear();
    return true;
}

void HeadlessHost::DiscardShots() {
    for (const WrittenShot& shot : shots_)
        unlink(shot.written.c_str());
    shots_.clear();
}

void HeadlessHost::MessageHandled(const HandledMessage& handled) {
    loop_ticks_ = handled.loop_ticks;
    paints_ = handled.paints;
    if (runs_ != nullptr) runs_->MessageHandled(handled);
    if (trace_ == nullptr || failed_) return;
    if (!trace_->Write(handled)) {
        std::string error;
        trace_->Finish(&error);
        Fail(error);
    }
}

bool HeadlessHost::Finish(std::string* error) {
    progress_.End();
    if (failed_) *error = "";
    // The shots appear with the run, and an interrupted or failed run shows none.
    if (failed_ ||
        (video_ != nullptr &&
         (!video_->HoldLastFrame(hold_frames_, error) || !video_->Finish(error))) ||
        !PublishShots(error)) {
        if (trace_ != nullptr) trace_->Discard();
        if (video_ != nullptr) video_->Discard();
        DiscardShots();
        return false;
    }
    return trace_ == nullptr || trace_->Finish(error);
}
