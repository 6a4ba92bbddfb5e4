// Standard output of a run: one buffer, flushed after every write on a terminal.
#include "platform/output.h"

#include <cstring>

#include "platform/output_sink.h"
#include "platform/trace_output.h"

static void flush(OutputBuffer& out) {
    output_send(out.buffer, out.used);
    out.used = 0;
}

static void meet_early_error(OutputBuffer& out) {
    out.plain_used = 0;
    if (out.early_error == 0) return;
    output_meet_failure(out.early_error);
    if (out.error == 0) out.error = out.early_error;
    out.early_error = 0;
}

bool output_take(size_t size) {
    OutputBuffer& out = output_buffer();
    if (out.plain_used + size > sizeof out.buffer) meet_early_error(out);
    out.plain_used += size;
    return out.error == 0 && out.early_error == 0;
}

void output_write(std::string_view text) {
    OutputBuffer& out = output_buffer();
    if (!output_take(text.size())) return;
    if (out.used + text.size() > sizeof out.buffer) {
        flush(out);
        if (text.size() > sizeof out.buffer) {
            output_send(text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.used += text.size();
    if (output_interactive()) flush(out);
}

void output_line(std::string_view text) {
    OutputBuffer& out = output_buffer();
    if (!output_take(text.size() + 1)) return;
    if (out.used + text.size() + 1 > sizeof out.buffer) flush(out);
    if (text.size() + 1 > sizeof out.buffer) {
        output_send(text.data(), text.size());
        output_send("\n", 1);
        return;
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.buffer[out.used + text.size()] = '\n';
    out.used += text.size() + 1;
    if (output_interactive()) flush(out);
}

bool output_flush() {
    OutputBuffer& out = output_buffer();
    trace_output_flush();  // a trace line comes before the text of its command
    flush(out);
    meet_early_error(out);
    return out.error == 0;
}

int output_error() { return output_buffer().error; }
