// Tracer: the next command line found by the run's own rule, from where the run stands.
#include "diag/trace.h"

#include <cstdio>

#include "core/fatal.h"
#include "core/text.h"
#include "platform/output.h"

void Tracer::open(const std::string& path, const std::string& shown_name) {
    name_ = shown_name;
    reading_ = std::make_unique<Reading>();
    reading_->reader.open(path.c_str());
    bool readable = !reading_->reader.failed() && reading_->lines.open(path.c_str());
    if (!readable) reading_.reset();
    // A missing beginprogram is found at the end, but line 1 is where it belongs.
    failing_line_ = readable ? 1 : 0;
    watch_fatal(&Tracer::on_fatal, this);
}

void Tracer::close() {
    if (name_.empty()) return;
    watch_fatal(nullptr, nullptr);
    reading_.reset();
    name_.clear();
}

void Tracer::write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// The turn reads the next non-blank line from here; the trace reads the same line first.
void Tracer::turn(ScriptReader& script) {
    if (!reading_ || script.failed()) return;
    Reading& r = *reading_;
    r.reader.seek(script.tell());
    do {
        r.reader.read_lowered(r.line);
        if (r.reader.failed()) {
            failing_line_ = r.lines.last_line();
            return;
        }
    } while (r.line.empty());
    failing_line_ = r.lines.line_of_read_ending(r.reader.tell());
    output_flush_early();  // so that "> log 2>&1" keeps the run's text and the trace in order
    write(name_ + ":" + std::to_string(failing_line_) + ": " + std::string(r.line.view()) + "\n");
}

void Tracer::on_fatal(std::string_view message, void* tracer) {
    Tracer& t = *static_cast<Tracer*>(tracer);
    if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
    std::string where = t.failing_line_ > 0 ? ":" + std::to_string(t.failing_line_) : "";
    t.write(t.name_ + where + ": error: " + std::string(message) + "\n");
}
