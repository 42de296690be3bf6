/*
 * Writes one line for each message that TraceEventName names; the others count as success without
 * output.
 */
#include "replay/trace_writer.h"

#include "replay/trace_line.h"

bool TraceWriter::Write(const HandledMessage& handled) {
    const char* event_name = TraceEventName(handled);
    if (event_name == nullptr) return true;
    line_.clear();
    AppendTraceLine(&line_, event_name, handled, state_);
    return file_->Write(line_);
}
