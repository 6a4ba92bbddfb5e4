// LineCounter: byte positions of a file to line numbers, by counting LFs from a known point.
#pragma once

#include <cstdint>

#include "core/script_bytes.h"

// Reads the file by positioned reads, through a descriptor of its own or one it shares with
// the reader whose positions it turns into lines, which is never moved either way. Memory is fixed:
// a table of checkpoints whose spacing doubles when it is full, so a jump back costs at most one
// spacing of counting.
class LineCounter {
  public:
    LineCounter() = default;
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;
    ~LineCounter() { close(); }

    bool open(const char* path);
    // Counts in the bytes a reader reads, whose descriptor it never closes; forgets all it
    // had counted.
    void open_shared(ScriptBytes bytes);
    void close();
    // The 1-based line on which a read that stopped at pos began: the line of the byte
    // before pos. A read always consumes a byte, so pos is greater than 0.
    int64_t line_of_read_ending(int64_t pos);
    // The line of the last character of the text (which ends at the first Ctrl-Z); 1 for
    // an empty text.
    int64_t last_line();

  private:
    struct Checkpoint {
        int64_t pos;
        int64_t lfs;  // LF bytes before pos
        char before;  // the byte before pos
    };
    static constexpr int checkpoint_capacity = 4096;

    void start(ScriptBytes bytes, bool owned);
    void move_to(int64_t pos);
    bool load(int64_t pos);
    void note_checkpoint();

    ScriptBytes bytes_;
    bool owned_ = false;
    int64_t pos_ = 0;     // the counting cursor
    int64_t lfs_ = 0;     // LF bytes before pos_
    char before_ = '\n';  // the byte before pos_
    int64_t buffer_start_ = 0;
    int64_t buffer_len_ = 0;
    int checkpoints_ = 0;
    int64_t spacing_ = 4096;
    Checkpoint table_[checkpoint_capacity];
    static constexpr int64_t buffer_size = 1 << 16;
    char buffer_[buffer_size + 16];  // and what a count reads past its last byte
};
