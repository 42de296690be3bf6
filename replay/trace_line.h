// The trace: one JSON object a line after each traced message, with the game state after it.
#pragma once

#include <string>

#include "events/handled_message.h"
#include "game/game_state.h"

// The trace's "ev" for a handled message, or nullptr when the trace leaves it out.
const char* TraceEventName(const HandledMessage& handled);

// Appends the line, newline included, keys in their fixed order and no spaces.
void AppendTraceLine(std::string* out, const char* event_name, const HandledMessage& handled,
                     const GameState& state);
