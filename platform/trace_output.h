// Standard error's text of a trace: buffered unless standard error is a terminal, and kept in
// order with the run's output where both reach the same file.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/output.h"

// Process-wide: a handler of an interrupting signal writes it out before the process ends.
// Filled through the calls below, inline for the trace's every line.
// No initializers: the one object is zero as the program starts, with no constructor to run.
struct TraceBuffer {
    size_t used;
    bool terminal;   // every line is sent at once
    bool apart;      // reaches another file than standard output: no order to keep
    Output* output;  // the run's output, whose text keeps its place when not apart
    char buffer[1 << 16];  // last: a run that traces nothing touches only its first page
};
extern TraceBuffer trace_buffer;

// Asks where standard error goes, at the start of a run traced beside output; forgets any
// text pending. Only where output goes to standard output can the two reach one file.
void trace_output_start(Output& output);
void trace_output_flush();
// The slow path of trace_output_reserve.
char* trace_output_make_room(size_t size);

// Room for size bytes at the end of the text pending, filled by the caller and ended with
// trace_output_commit(end); null when the buffer cannot hold size bytes. Where standard error
// and standard output reach the same file, the text standard output holds is sent first.
inline char* trace_output_reserve(size_t size) {
    TraceBuffer& trace = trace_buffer;
    if (trace.used + size > sizeof trace.buffer || (!trace.apart && trace.output->pending())) {
        return trace_output_make_room(size);
    }
    return trace.buffer + trace.used;
}
// Ends the text begun at the last reserve at end: sent at once on a terminal, else when the
// buffer fills, at every flush of an output (before every keyboard read, program start and
// screen clear, and at the end), at trace_output_flush() and on an interrupting signal.
inline void trace_output_commit(const char* end) {
    TraceBuffer& trace = trace_buffer;
    trace.used = static_cast<size_t>(end - trace.buffer);
    if (trace.terminal) trace_output_flush();
}
void trace_output_write(std::string_view text);
