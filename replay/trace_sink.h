// Where a host hands every message the window procedure has handled, when a trace is kept.
// What the trace looks like is the sink's business; a host only reacts to a failure.
#pragma once

#include <string>

#include "events/handled_message.h"

class TraceSink {
  public:
    virtual ~TraceSink() = default;
    // False when the trace can no longer be kept: the host ends the game.
    virtual bool Write(const HandledMessage& handled) = 0;
    // Completes the trace; false with a one-line reason.
    virtual bool Finish(std::string* error) = 0;
    // A game ended with nothing kept: the trace goes too.
    virtual void Discard() = 0;
};
