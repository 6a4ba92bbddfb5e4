// ScriptBytes: where readers take a script's bytes by position: an open file, or text in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A small handle, copied to every reader and line counter of one script; it owns nothing.
class ScriptBytes {
  public:
    ScriptBytes() = default;
    // The file open on handle (-1 for none), which the one who opened it closes.
    static ScriptBytes file(int handle) {
        ScriptBytes b;
        b.handle_ = handle;
        return b;
    }
    // Text held in memory (an editor's buffer), which outlives every reader of it.
    static ScriptBytes text(std::string_view text) {
        ScriptBytes b;
        b.text_ = text;
        b.in_memory_ = true;
        return b;
    }
    bool valid() const { return in_memory_ || handle_ >= 0; }
    bool in_memory() const { return in_memory_; }
    // The file's descriptor; -1 for text in memory.
    int handle() const { return handle_; }
    // Up to size bytes from offset; 0 at the end, -1 on an error. The file's own position stays.
    long read_at(char* buffer, size_t size, int64_t offset) const;

  private:
    int handle_ = -1;
    bool in_memory_ = false;
    std::string_view text_;
};
