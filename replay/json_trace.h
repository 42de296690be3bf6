// The trace as JSON lines: one object a line for each traced message, with the game state after
// it, into a file or kept in memory.
#pragma once

#include <string>

#include "cli/output_file.h"
#include "game/game_state.h"
#include "replay/trace_sink.h"

class JsonTrace final : public TraceSink {
  public:
    // The state is read at each line; it and the file must outlive the trace.
    JsonTrace(OutputFile* file, const GameState& state) : file_(file), state_(state) {}
    // Kept in memory, for a program that has no file to write (the page).
    explicit JsonTrace(const GameState& state) : file_(nullptr), state_(state) {}

    bool Write(const HandledMessage& handled) override;
    bool Finish(std::string* error) override { return file_ == nullptr || file_->Finish(error); }
    void Discard() override;

    // What was kept in memory.
    const std::string& Text() const { return text_; }

  private:
    OutputFile* file_;
    const GameState& state_;
    std::string line_;
    std::string text_;
};
