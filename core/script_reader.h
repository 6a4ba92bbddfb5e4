// ScriptReader: a DOS text file read line by line through one large buffer, with exact positions.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/line_buffer.h"

// A normalisation applied in place to a line: trim or trim_lower.
using Norm = char* (*)(char*);

class ScriptReader {
  public:
    ScriptReader() = default;
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;
    ~ScriptReader() { close(); }

    void open(const char* path);
    // One line by the line rule: CR dropped, LF ends the line, Ctrl-Z ends the text, at
    // most 254 characters a read. A failed read delivers an empty line.
    void read_line(LineBuffer& buf);
    void read_trimmed(LineBuffer& buf);
    void read_lowered(LineBuffer& buf);
    // The next character with CR dropped; false (and failed) at the end of the text.
    bool read_char(char& ch);
    bool failed() const { return failed_; }
    // The byte offset in the file as stored of the first character not yet delivered.
    int32_t tell();
    void seek(int32_t pos);
    // Reads and normalises lines until one is not empty; at the end of the text calls
    // fatal_exit with the message and returns false.
    bool require_line(LineBuffer& buf, Norm norm, std::string_view message);
    void close();

  private:
    // Moves the buffer on to the next block of the file; false at its end.
    bool refill();

    int handle_ = -1;
    bool failed_ = true;
    int64_t block_start_ = 0;  // file offset of block_[0]
    uint32_t block_len_ = 0;
    uint32_t block_pos_ = 0;  // index of the first byte not yet consumed
    char block_[1 << 16];
};
