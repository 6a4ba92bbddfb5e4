// Tracer: the command lines the run takes, numbered by a line counter beside the run's reader.
#include "diag/trace.h"

#include <charconv>
#include <cstring>

#include "core/line_scan.h"
#include "core/text.h"
#include "platform/trace_output.h"

void Tracer::opened(Output& out, const ScriptReader& script, const std::string& shown_name) {
    name_ = shown_name;
    prefix_ = name_ + ":";
    prefix_size_ = prefix_.size();
    prefix_.append(16, '\0');
    next_start_ = -1;
    lines_.reset();
    failing_line_ = 0;
    trace_output_start(out);
    if (script.failed()) return;
    lines_ = std::make_unique<LineCounter>();
    follow(script);
    // A missing beginprogram is found at the end, but line 1 is where it belongs.
    failing_line_ = 1;
}

// Counts in the file as the run reads it from now on, with nothing counted before.
void Tracer::follow(const ScriptReader& script) {
    lines_->open_shared(script.bytes());
    next_start_ = -1;
    drops_ = script.buffer_drops();
}

void Tracer::close() {
    if (name_.empty()) return;
    lines_.reset();
    name_.clear();
    trace_output_flush();
}

void Tracer::passed(const ScriptReader& script, std::string_view line) {
    if (!lines_) return;
    if (script.buffer_drops() != drops_) follow(script);
    const int64_t start = script.position_of(line.data());
    failing_line_ = start == next_start_ ? failing_line_ + 1
                                         : lines_->line_of_read_ending(start + 1);
    // A line passed over lies whole in the buffer with its LF, a CR perhaps before it.
    next_start_ = start + static_cast<int64_t>(line.size()) + (line.data()[line.size()] == '\r') + 1;
    const std::string_view shown = trim_view(line);
    if (!shown.empty()) show(shown, true);
}

void Tracer::took(const ScriptReader& script, std::string_view line) {
    if (!lines_) return;
    if (script.buffer_drops() != drops_) follow(script);
    const int64_t start = next_start_;
    next_start_ = -1;  // the line may have been read in pieces
    if (line.empty()) {
        failing_line_ = lines_->last_line();
        return;
    }
    // A line that begins where the one passed over last ended is the line after it; else
    // the read that delivered it ends on it, where the run now stands.
    failing_line_ = start >= 0 && script.line_start() == start
                        ? failing_line_ + 1
                        : lines_->line_of_read_ending(script.tell());
    show(line, false);
}

// "NAME:LINE: TEXT", TEXT lowered, written straight into the trace's buffer a block of 16 bytes
// at a time: the room holds the blocks' overrun past the end.
void Tracer::show(std::string_view line, bool readable) {
    char digits[32];  // 20 at most, and what a copy a block at a time reads after them
    const size_t digits_size =
        static_cast<size_t>(std::to_chars(digits, digits + 20, failing_line_).ptr - digits);
    const size_t size = prefix_size_ + 16 + 2 + line.size() + 1 + 16;
    char* p = trace_output_reserve(size);
    if (p == nullptr) {
        std::string text = name_ + ":" + std::string(digits, digits_size) + ": ";
        const size_t at = text.size();
        text.append(line).append(16, '\n');
        copy_lowered(text.data() + at, text.data() + at, line.size());
        return trace_output_write(std::string_view(text).substr(0, at + line.size() + 1));
    }
    copy_blocks(p, prefix_.data(), prefix_size_);
    p += prefix_size_;
    copy_blocks(p, digits, digits_size);
    p += digits_size;
    *p++ = ':';
    *p++ = ' ';
    if (readable) {
        copy_lowered(p, line.data(), line.size());
    } else {
        std::memcpy(p, line.data(), line.size());
        copy_lowered(p, p, line.size());
    }
    p += line.size();
    *p++ = '\n';
    trace_output_commit(p);
}

void Tracer::failed(std::string_view message) {
    if (name_.empty()) return;
    // Appended, not a literal + string: gcc 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string where =
        failing_line_ > 0 ? std::string(":").append(std::to_string(failing_line_)) : "";
    trace_output_write(name_ + where + ": error: " + std::string(without_newline(message)) + "\n");
}
