// Tracer: the next command line found by the run's own rule, from where the run stands.
#include "diag/trace.h"

#include <cstdio>

#include "core/text.h"
#include "platform/output.h"

void Tracer::opened(Output& out, const ScriptReader& script, const std::string& shown_name) {
    out_ = &out;
    name_ = shown_name;
    reading_.reset();
    failing_line_ = 0;
    if (script.failed()) return;
    reading_ = std::make_unique<Reading>();
    follow(script);
    // A missing beginprogram is found at the end, but line 1 is where it belongs.
    failing_line_ = 1;
}

// Reads the file as the run reads it from now on, with nothing read ahead or counted before.
void Tracer::follow(const ScriptReader& script) {
    Reading& r = *reading_;
    r.reader.open_shared(script.bytes());
    r.lines.open_shared(script.bytes());
    r.drops = script.buffer_drops();
}

void Tracer::close() {
    if (name_.empty()) return;
    reading_.reset();
    name_.clear();
}

void Tracer::write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// The turn reads the next non-blank line from here; the trace reads the same line first.
void Tracer::turn(const ScriptReader& script) {
    if (!reading_ || script.failed()) return;
    Reading& r = *reading_;
    // The run dropped what it had read ahead (a program or a keyboard read ran, the script
    // changed): what the trace read ahead, and the lines it counted, may be stale too.
    if (script.buffer_drops() != r.drops) follow(script);
    r.reader.seek(script.tell());
    do {
        r.reader.read_lowered(r.line);
        if (r.reader.failed()) {
            failing_line_ = r.lines.last_line();
            return;
        }
    } while (r.line.empty());
    failing_line_ = r.lines.line_of_read_ending(r.reader.tell());
    out_->flush_early();  // so that "> log 2>&1" keeps the run's text and the trace in order
    write(name_ + ":" + std::to_string(failing_line_) + ": " + std::string(r.line.view()) + "\n");
}

void Tracer::failed(std::string_view message) {
    if (name_.empty()) return;
    // Appended, not a literal + string: gcc 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string where =
        failing_line_ > 0 ? std::string(":").append(std::to_string(failing_line_)) : "";
    write(name_ + where + ": error: " + std::string(without_newline(message)) + "\n");
}
