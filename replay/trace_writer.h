// The trace as a file: a line for each traced message, with the state it is handed at the start.
#pragma once

#include <string>

#include "cli/output_file.h"
#include "events/handled_message.h"
#include "game/game_state.h"

class TraceWriter {
  public:
    TraceWriter(OutputFile* file, const GameState& state) : file_(file), state_(state) {}
    // Writes the line of a message the trace shows; false when the write failed.
    bool Write(const HandledMessage& handled);
    // Completes the file; false with a one-line reason.
    bool Finish(std::string* error) { return file_->Finish(error); }
    void Discard() { file_->Discard(); }

  private:
    OutputFile* file_;
    const GameState& state_;
    std::string line_;
};
