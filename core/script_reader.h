// ScriptReader: a DOS text file read line by line through one buffer, with exact positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/fatal.h"
#include "core/line_buffer.h"
#include "platform/file_identity.h"

// A normalisation applied in place to a line: trim or trim_lower.
using Norm = char* (*)(char*);

// What the reader reads, which sets its buffer and the message of a failed read.
enum class ReaderRole { value_file, script };

class ScriptReader {
  public:
    // Value files are small and live for one command, so a reader of one holds a small buffer;
    // the script keeps a large one for the whole run.
    static constexpr size_t value_buffer_size = 4096;
    static constexpr size_t script_buffer_size = 1 << 16;

    explicit ScriptReader(ReaderRole role = ReaderRole::value_file);
    ScriptReader(ReaderRole role, size_t buffer_size);
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;
    ~ScriptReader() { close(); }

    // shown_name is the name a read error reports; the path when it is empty.
    void open(const char* path, std::string_view shown_name = {});
    // One line by the line rule: CR dropped, LF ends the line, Ctrl-Z ends the text, at
    // most 254 characters a read. A failed read delivers an empty line.
    void read_line(LineBuffer& buf);
    void read_trimmed(LineBuffer& buf);
    void read_lowered(LineBuffer& buf);
    // The next line by the same rule as a view: into the buffer when the line lies whole in
    // it, else read into spill. Valid until the next operation on the reader or on spill.
    // False, with the reader failed, when the read failed.
    bool next_line(std::string_view& line, LineBuffer& spill);
    // The next character with CR dropped; false (and failed) at the end of the text.
    bool read_char(char& ch);
    bool failed() const { return failed_; }
    // True once a read of the file failed: the run ends with the read error, not the end.
    bool read_error() const { return read_error_; }
    // The byte offset in the file as stored of the first character not yet delivered.
    int64_t tell() const;
    void seek(int64_t pos);
    // The position where the line delivered last began.
    int64_t line_start() const { return line_start_; }
    // Reads and normalises lines until one is not empty; at the end of the text calls
    // fatal_exit with the message and returns false.
    bool require_line(LineBuffer& buf, Norm norm, std::string_view message);
    // fatal_exit with the message, or with the read-error message when a read failed.
    Next fail(std::initializer_list<std::string_view> parts) const;
    Next fail(std::string_view message) const { return fail({message}); }
    // fatal_exit with the read-error message: "ERROR READING ... FILE "name"!".
    Next report_read_error() const;
    // Forgets the bytes read ahead, so the next read sees the file as it is then.
    void drop_buffer();
    // The identity and times of the open file; false when it cannot be told.
    bool identity(FileIdentity& id) const;
    void close();

  private:
    // Moves the buffer on to the next block of the file; false at its end or on an error.
    bool refill();
    void empty_buffer(int64_t start);
    // The next line when it lies whole in the buffer with nothing the line rule changes but
    // a CR before its LF, shorter than the line limit; consumed.
    bool take_plain(std::string_view& line);
    // Grows the stretch known to hold no NUL, no Ctrl-Z and no CR without its LF, so that
    // it covers [from, to); false when such a byte lies there.
    bool clean_through(size_t from, size_t to);

    ReaderRole role_;
    int handle_ = -1;
    bool failed_ = true;
    bool read_error_ = false;
    bool at_end_ = false;  // the last read came short: the file ends at the buffer's end
    std::string shown_name_;
    int64_t block_start_ = 0;  // file offset of block_[0]
    int64_t line_start_ = 0;
    size_t block_len_ = 0;
    size_t block_pos_ = 0;  // index of the first byte not yet consumed
    size_t clean_start_ = 0;
    size_t clean_end_ = 0;
    bool clean_stopped_ = false;  // clean_end_ is the index of a byte the plain path refuses
    size_t capacity_;
    std::unique_ptr<char[]> block_;
};
