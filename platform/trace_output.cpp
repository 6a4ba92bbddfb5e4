// The buffer of a trace on standard error, and its order with standard output.
#include "platform/trace_output.h"

#include <cstring>

#include "platform/trace_output_sink.h"

TraceBuffer trace_buffer;  // all zero: it takes no room in the binary and no page until used

void trace_output_start(Output& output) {
    TraceBuffer& trace = trace_buffer;
    trace.used = 0;
    trace.terminal = trace_output_terminal();
    trace.apart = output.sink().standard() ? !trace_output_with_output() : true;
    trace.output = &output;
}

void trace_output_flush() {
    TraceBuffer& trace = trace_buffer;
    const size_t used = trace.used;
    trace.used = 0;  // first: a signal handler that comes during the send sends nothing again
    if (used > 0) trace_output_send(trace.buffer, used);
}

void trace_output_before_output() {
    if (!trace_buffer.apart) trace_output_flush();
}

char* trace_output_make_room(size_t size) {
    TraceBuffer& trace = trace_buffer;
    // What standard output holds came before this text: it leaves first, after the trace
    // text that came before it.
    if (!trace.apart) trace.output->flush_early();
    if (size > sizeof trace.buffer) return nullptr;
    if (trace.used + size > sizeof trace.buffer) trace_output_flush();
    return trace.buffer + trace.used;
}

void trace_output_write(std::string_view text) {
    if (char* room = trace_output_reserve(text.size())) {
        std::memcpy(room, text.data(), text.size());
        return trace_output_commit(room + text.size());
    }
    trace_output_flush();
    trace_output_send(text.data(), text.size());
}
