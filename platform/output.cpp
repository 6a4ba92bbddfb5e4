// The output of a run: one buffer before its sink, the same on every system.
#include "platform/output.h"

#include <cstring>

#include "platform/trace_output.h"

void OutputSink::write_as_typed(Output& out, std::string_view text) { out.write(text); }

// A trace line came before the text that follows it: where both reach one file, it leaves
// first.
static void trace_before_output() {
    if (!trace_buffer.apart) trace_output_flush();
}

void Output::send(const char* data, size_t size) {
    trace_before_output();
    if (error_ == 0) error_ = sink_->send(data, size);
}

void Output::send_pending() {
    send(buffer_, used_);
    used_ = 0;
}

void Output::meet_early_error() {
    plain_used_ = 0;
    if (early_error_ == 0) return;
    sink_->meet_failure(early_error_);
    if (error_ == 0) error_ = early_error_;
    early_error_ = 0;
}

bool Output::take(size_t size) {
    if (plain_used_ + size > capacity) meet_early_error();
    plain_used_ += size;
    return error_ == 0 && early_error_ == 0;
}

void Output::write(std::string_view text) {
    if (!take(text.size())) return;
    if (used_ + text.size() > capacity) {
        send_pending();
        if (text.size() > capacity) {
            send(text.data(), text.size());
            return;
        }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    if (interactive()) send_pending();
}

void Output::line(std::string_view text) {
    if (!take(text.size() + 1)) return;
    if (used_ + text.size() + 1 > capacity) send_pending();
    if (text.size() + 1 > capacity) {
        send(text.data(), text.size());
        send("\n", 1);
        return;
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    buffer_[used_ + text.size()] = '\n';
    used_ += text.size() + 1;
    if (interactive()) send_pending();
}

bool Output::flush() {
    trace_output_flush();  // the trace too, before a program, a keyboard read or the end
    send_pending();
    meet_early_error();
    return error_ == 0;
}

void Output::flush_early() {
    if (error_ != 0 || early_error_ != 0 || used_ == 0) return;
    trace_before_output();
    early_error_ = sink_->send_early(buffer_, used_);  // met where a plain run meets it
    used_ = 0;
}

void Output::new_screen() {
    flush();  // earlier text must reach the screen before it is cleared
    sink_->screen_cleared();
}
