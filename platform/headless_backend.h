// No window: feeds a parsed replay to the queue as fast as the loop takes it, writes the
// trace and the shots, and closes the window once the replay is spent.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/output_file.h"
#include "platform/replay_delivery.h"

class HeadlessBackend final : public Backend {
  public:
    // trace may be nullptr (no trace); an empty shots_folder ignores every shot.
    HeadlessBackend(const Replay& replay, OutputFile* trace, std::string shots_folder);

    void WindowCreated(const char*, int, int) override {}
    void WindowDestroyed() override {}
    void DeliverDue(std::int64_t loop_ticks) override;
    void WaitForInput(std::int64_t loop_ticks) override;
    void BeforeLoopTick() override {}
    void PaintEnded(HDC) override {}
    void ShotTaken(HDC client_surface) override;
    void MessageHandled(const HandledMessage& handled) override;
    // False when an output failed during the run (already reported) or the trace cannot be
    // completed; the trace then stays away from its name.
    bool Finish(std::string* error) override;

    // T and the paints so far, for the timedemo.
    std::int64_t loop_ticks() const { return loop_ticks_; }
    std::int64_t paints() const { return paints_; }

  private:
    void CloseOnce();
    void Fail(const std::string& error);

    ReplayCursor cursor_;
    OutputFile* trace_;
    std::string shots_folder_;
    int shots_written_ = 0;
    std::int64_t loop_ticks_ = 0;
    std::int64_t paints_ = 0;
    bool close_sent_ = false;
    bool failed_ = false;
    std::string line_;
};
