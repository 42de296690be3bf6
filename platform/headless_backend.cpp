/*
 * Plays a replay into the loop without a window. DeliverDue and WaitForInput both draw on one
 * cursor, and whichever first finds it spent queues the single close. The first output failure
 * sets failed_, which stops later shots and trace lines, while the loop itself runs on until
 * Finish reports the result.
 */
#include "platform/headless_backend.h"

#include <cstdio>

#include "game/game_state.h"
#include "platform/client_surface.h"
#include "platform/gdi/png_writer.h"
#include "platform/trace_line.h"

HeadlessBackend::HeadlessBackend(const Replay& replay, OutputFile* trace, std::string shots_folder)
    : cursor_(replay), trace_(trace), shots_folder_(std::move(shots_folder)) {}

void HeadlessBackend::CloseOnce() {
    // The replay is spent: close as the close box would instead of ticking on for ever.
    if (close_sent_) return;
    // Set before queueing, since DeliverDue and WaitForInput may both come here again before the
    // loop ends.
    close_sent_ = true;
    QueueInput({InputKind::Close, 0});
}

// The close waits for a later call than the one that queued the last events.
void HeadlessBackend::DeliverDue(std::int64_t loop_ticks) {
    if (cursor_.Finished()) {
        CloseOnce();
        return;
    }
    cursor_.DeliverDue(loop_ticks);
}

void HeadlessBackend::WaitForInput(std::int64_t) {
    if (!cursor_.DeliverNext()) CloseOnce();
}

void HeadlessBackend::Fail(const std::string& error) {
    std::fprintf(stderr, "velkor2: %s\n", error.c_str());
    failed_ = true;
}

void HeadlessBackend::ShotTaken(HDC client_surface) {
    if (shots_folder_.empty() || failed_) return;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = ClientSurfacePixels(client_surface, &width, &height);
    char name[32];
    // Counted before the write: the first shot is shot-0001.png, and a failed one has used its
    // number.
    std::snprintf(name, sizeof name, "shot-%04d.png", ++shots_written_);
    std::string path = shots_folder_ + (shots_folder_.back() == '/' ? "" : "/") + name;
    std::string error;
    if (pixels == nullptr) {
        Fail("cannot write " + path + ": the window has no client area");
    } else if (!WritePng(path.c_str(), pixels, width, height, &error)) {
        Fail(error);
    }
}

void HeadlessBackend::MessageHandled(const HandledMessage& handled) {
    // Kept before the early returns, so the counts go on without a trace or after a failure.
    loop_ticks_ = handled.loop_ticks;
    paints_ = handled.paints;
    if (trace_ == nullptr || failed_) return;
    const char* event_name = TraceEventName(handled);
    if (event_name == nullptr) return;
    line_.clear();
    AppendTraceLine(&line_, event_name, handled, game);
    if (!trace_->Write(line_)) {
        std::string error;
        // Called for the reason of the failed write, which Fail then prints.
        trace_->Finish(&error);
        Fail(error);
    }
}

bool HeadlessBackend::Finish(std::string* error) {
    if (failed_) {
        if (trace_ != nullptr) trace_->Discard();
        *error = "";
        // The error is left empty because Fail has already printed it.
        return false;
    }
    return trace_ == nullptr || trace_->Finish(error);
}
