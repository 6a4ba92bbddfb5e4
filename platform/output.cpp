// Standard output of a run: one buffer, flushed after every write on a terminal.
#include "platform/output.h"

#include <cstring>

#include "platform/output_sink.h"

static void flush(OutputBuffer& out) {
    output_send(out.buffer, out.used);
    out.used = 0;
}

void output_write(std::string_view text) {
    OutputBuffer& out = output_buffer();
    if (out.error != 0) return;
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
    if (out.error != 0) return;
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

void output_flush() { flush(output_buffer()); }

int output_error() { return output_buffer().error; }
