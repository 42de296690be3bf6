// No window: feeds a parsed replay to the queue as fast as the loop takes it, writes the
// trace, the shots and the video, and closes the window once the replay is spent, or at once when
// an output fails or a stop signal comes.
#pragma once

#include <string>
#include <vector>

#include "records/run_watch.h"
#include "replay/replay_cursor.h"
#include "replay/trace_sink.h"
#include "video/progress_bar.h"
#include "video/video_writer.h"
#include "winapi/host.h"

class HeadlessHost final : public Host {
  public:
    // trace may be nullptr (no trace); an empty shots_folder ignores every shot; video, when
    // given, gets a frame for every loop tick and then the last one hold_frames times more;
    // runs, when given, follows every handled message.
    HeadlessHost(const Replay& replay, TraceSink* trace, std::string shots_folder,
                 VideoWriter* video = nullptr, RunWatch* runs = nullptr, int hold_frames = 0);
    ~HeadlessHost() override { DiscardShots(); }

    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override { client_surface_ = nullptr; }
    void BeginPoll(std::int64_t loop_ticks) override;
    bool NextDue(std::int64_t loop_ticks, InputEvent* event) override;
    bool WaitForInput(std::int64_t loop_ticks, InputEvent* event) override;
    void WaitForTickSlot() override {}
    void PaintEnded(HDC client_surface) override { client_surface_ = client_surface; }
    void ShotTaken(HDC client_surface) override;
    void MessageHandled(const HandledMessage& handled) override;
    // False when an output failed during the run (already reported), a stop signal ended it, or
    // the video or the trace cannot be completed; both then stay away from their names.
    bool Finish(std::string* error) override;

    // T and the paints so far, for the timedemo.
    std::int64_t loop_ticks() const { return loop_ticks_; }
    std::int64_t paints() const { return paints_; }
    // The stop signal that ended the run, 0 when none did.
    int stop_signal() const { return stop_signal_; }

  private:
    bool TakeClose(InputEvent* event);
    void Film(std::int64_t loop_ticks);
    void Fail(const std::string& error);
    // Renames the shots written so far into place, in order; false with a one-line reason.
    bool PublishShots(std::string* error);
    void DiscardShots();

    struct WrittenShot {
        std::string written;  // the complete file, under its temporary name
        std::string path;
    };

    ReplayCursor cursor_;
    TraceSink* trace_;
    std::string shots_folder_;
    int shots_written_ = 0;
    std::vector<WrittenShot> shots_;  // not yet in place
    VideoWriter* video_;
    RunWatch* runs_;
    int hold_frames_;
    ProgressBar progress_;
    HDC client_surface_ = nullptr;
    std::int64_t loop_ticks_ = 0;
    std::int64_t paints_ = 0;
    bool close_due_ = false;
    bool close_sent_ = false;
    bool failed_ = false;
    int stop_signal_ = 0;
};
