// Memory as an entry's output and keyboard: what a test, a debugger or a browser build gives a
// run in place of standard output and standard input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_text.h"
#include "platform/keyboard.h"
#include "platform/output.h"

// Keeps every byte sent, in order, and where the screen was cleared.
class MemorySink final : public OutputSink {
  public:
    int send(const char* data, size_t size) override {
        if (fail_with != 0) return fail_with;
        text.append(data, size);
        return 0;
    }
    bool interactive() override { return shows_each_write; }
    void screen_cleared() override { clears.push_back(text.size()); }

    std::string text;               // the run's bytes, in its code page
    std::vector<size_t> clears;     // for each clear of the screen, the size of text then
    int fail_with = 0;              // an errno every send fails with (a full disk: ENOSPC)
    bool shows_each_write = false;  // sent at each write, as to a terminal
};

// Types the bytes it was given, then ends the input, as a file on standard input does: a
// Ctrl-Z ends it too.
class MemoryKeyboard final : public KeyboardSource {
  public:
    explicit MemoryKeyboard(std::string typed = {}) : typed_(std::move(typed)) {}
    int next() override {
        if (ended_ || pos_ == typed_.size() || typed_[pos_] == ctrl_z) {
            ended_ = true;
            return -1;
        }
        return static_cast<unsigned char>(typed_[pos_++]);
    }
    // What was not read yet.
    std::string_view rest() const { return std::string_view(typed_).substr(pos_); }

  private:
    std::string typed_;
    size_t pos_ = 0;
    bool ended_ = false;
};
