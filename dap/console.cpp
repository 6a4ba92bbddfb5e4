// The debug console: output held to whole UTF-8 characters, input taken a typed line at a time.
#include "dap/console.h"

#include "platform/codepage.h"
#include "platform/dos_text.h"

namespace {

// The length of the incomplete UTF-8 character that ends text, 0 when it ends whole.
size_t cut_character(std::string_view text) {
    const size_t n = text.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

int ConsoleOutput::send(const char* data, size_t size) {
    if (size == 0) return 0;
    std::string text = held_ + std::string(data, size);
    held_.clear();
    if (codepage_.empty()) {
        const size_t cut = cut_character(text);
        held_ = text.substr(text.size() - cut);
        text.resize(text.size() - cut);
    }
    if (text.empty()) return 0;
    at_line_start_ = text.back() == '\n';
    send_(codepage_text_to_utf8(codepage_, text));
    return 0;
}

void ConsoleOutput::write_as_typed(Output& out, std::string_view text) {
    if (codepage_.empty()) return out.write(text);
    if (!out.take(text.size())) return;
    out.send_pending();
    finish();
    if (text.empty()) return;
    at_line_start_ = text.back() == '\n';
    send_(std::string(text));
}

void ConsoleOutput::screen_cleared() {
    finish();
    send_(at_line_start_ ? "[screen cleared]\n" : "\n[screen cleared]\n");
    at_line_start_ = true;
}

void ConsoleOutput::finish() {
    if (held_.empty()) return;
    std::string text;
    text.swap(held_);
    at_line_start_ = false;
    send_(codepage_text_to_utf8(codepage_, text));
}

int TerminalInput::next() {
    if (ended_) return -1;
    wait_();
    const int c = keys_->next();
    if (c < 0) ended_ = true;
    return c;
}

int ConsoleInput::next() {
    while (taken_ == typed_.size()) {
        if (ended_ || !wait_(typed_)) {
            ended_ = true;
            return -1;
        }
        taken_ = 0;
    }
    if (typed_[taken_] == ctrl_z) {
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(typed_[taken_++]);
}
