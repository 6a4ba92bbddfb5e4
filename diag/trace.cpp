// Tracer: the next command line found by the run's own rule, from where the run stands.
#include "diag/trace.h"

#include <cstdio>

#include "core/text.h"

void Tracer::open(const std::string& path, const std::string& shown_name) {
    name_ = shown_name;
    reading_ = std::make_unique<Reading>();
    reading_->reader.open(path.c_str());
    bool readable = !reading_->reader.failed() && reading_->lines.open(path.c_str());
    if (!readable) reading_.reset();
    // A missing beginprogram is found at the end, but line 1 is where it belongs.
    failing_line_ = readable ? 1 : 0;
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
    r.reader.seek(script.tell());
    do {
        r.reader.read_lowered(r.line);
        if (r.reader.failed()) {
            failing_line_ = r.lines.last_line();
            return;
        }
    } while (r.line.empty());
    failing_line_ = r.lines.line_of_read_ending(r.reader.tell());
    write(name_ + ":" + std::to_string(failing_line_) + ": " + std::string(r.line.view()) + "\n");
}

void Tracer::failed(std::string_view message) {
    if (name_.empty()) return;
    // Appended, not a literal + string: gcc 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string where =
        failing_line_ > 0 ? std::string(":").append(std::to_string(failing_line_)) : "";
    write(name_ + where + ": error: " + std::string(without_newline(message)) + "\n");
}
