// ScriptReader: a DOS text file read line by line through one buffer, with exact positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/line_buffer.h"
#include "core/script_bytes.h"
#include "platform/file_identity.h"
#include "platform/folder.h"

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

    // shown_name is the name a read error reports; the path when it is empty. The path is
    // taken in folder, or in the process's current directory.
    void open(const Folder& folder, const char* path, std::string_view shown_name = {});
    void open(const char* path, std::string_view shown_name = {}) {
        open(Folder{}, path, shown_name);
    }
    // Reads text held in memory, which outlives the reader.
    void open_text(std::string_view text, std::string_view shown_name);
    // Reads the bytes that another reader reads, by positioned reads: it holds no descriptor
    // of its own, reads the very file the owner reads (also once its name is given to another
    // file), never moves the owner's position and never closes the owner's descriptor.
    // shown_name names it in a read error. length, when given (-1: not), is the file's length
    // as just seen, for a reader that never waits between its reads: a read that comes short
    // exactly there is the end for every later read, which is then not asked for.
    void open_shared(ScriptBytes bytes, std::string_view shown_name = {}, int64_t length = -1);
    // What this reader reads, for a reader or a counter that reads beside it.
    ScriptBytes bytes() const { return bytes_; }
    // One line by the line rule: CR dropped, LF ends the line, Ctrl-Z ends the text, at
    // most 254 characters a read. A failed read delivers an empty line.
    void read_line(LineBuffer& buf);
    void read_trimmed(LineBuffer& buf);
    void read_lowered(LineBuffer& buf);
    // read_line and norm; false when the read failed.
    bool read_normalised(LineBuffer& buf, Norm norm);
    // The next line by the same rule as a view: into the buffer when the line lies whole in
    // it, else read into spill. Valid until the next operation on the reader or on spill.
    // False, with the reader failed, when the read failed.
    bool next_line(std::string_view& line, LineBuffer& spill);
    // next_line, passing first over the lines that lie whole in the buffer for which
    // pass_over(line), which may act on them, says that the caller is done with them; a
    // line read into spill is delivered whatever it holds.
    template <class PassOver>
    bool next_line_after(PassOver pass_over, std::string_view& line, LineBuffer& spill) {
        end_in_hand_ = false;
        for (;;) {
            pass_clean_lines(pass_over);
            if (!take_plain(line)) return next_line_in_hand(line, spill);
            if (!pass_over(line)) return true;
        }
    }
    // The next character with CR dropped; false (and failed) at the end of the text.
    bool read_char(char& ch);
    bool failed() const { return failed_; }
    // True once a read of the file failed, or its open found it held by another program: the
    // run ends with the read error, not as at the end or as with a missing file.
    bool read_error() const { return read_error_; }
    // The byte offset in the file as stored of the first character not yet delivered.
    int64_t tell() const;
    void seek(int64_t pos);
    // The position where the line delivered last began.
    int64_t line_start() const { return line_start_; }
    // The position in the file of p, a byte of a line delivered from the buffer as a view;
    // -1 when p lies outside the buffer. At least 16 bytes may be read after the last byte
    // of such a line.
    int64_t position_of(const char* p) const {
        const char* base = block_.get();
        return p >= base && p < base + block_len_ ? block_start_ + (p - base) : -1;
    }
    // Reads and normalises lines until one is not empty; false at the end of the text.
    bool require_line(LineBuffer& buf, Norm norm);
    // The message of a failed read: this one at the end of the text, the read-error message
    // when a read failed.
    std::string failure(std::string_view message) const;
    // The read-error message: "ERROR READING ... FILE "name"!".
    std::string read_error_message() const;
    // Forgets the bytes read ahead, so the next read sees the file as it is then.
    void drop_buffer();
    // How many times the bytes read ahead were dropped: one who reads beside this reader
    // drops its own when this changes, and so sees what this reader sees.
    uint64_t buffer_drops() const { return buffer_drops_; }
    // The identity and times of the open file; false when it cannot be told.
    bool identity(FileIdentity& id) const;
    void close();

  private:
    friend struct ScriptReaderProbe;  // the tests' view of the LF bitmap
    void start(ScriptBytes bytes, bool owned, std::string_view shown_name);
    // The operations above, within one call: the end of the data seen in it stays seen.
    void read_line_in_hand(LineBuffer& buf);
    bool next_line_in_hand(std::string_view& line, LineBuffer& spill);
    // Moves the buffer on to the next block of the file; false at the end of the data in
    // hand or on an error.
    bool refill();
    void empty_buffer(int64_t start);
    // The next line when it lies whole in the buffer with nothing the line rule changes but
    // a CR before its LF, shorter than the line limit; consumed. Exact: such a line is
    // delivered by the line rule as these bytes, and its LF is consumed with it.
    bool take_plain(std::string_view& line) {
        if (failed_ || (block_pos_ == block_len_ && !refill())) return false;
        // A plain line has its LF within its 253 characters and a CR.
        const size_t limit = std::min(block_len_, block_pos_ + line_limit + 1);
        if (block_pos_ < clean_start_ || clean_end_ < limit) clean_through(block_pos_, limit);
        const size_t lf = find_lf(block_pos_, std::min(limit, clean_end_));
        if (lf == no_lf) return false;
        return take_line_to(lf, line);
    }
    // The line from block_pos_ to the LF at lf, when it is shorter than the line limit.
    bool take_line_to(size_t lf, std::string_view& line) {
        const char* base = block_.get();
        const size_t end = lf > block_pos_ && base[lf - 1] == '\r' ? lf - 1 : lf;
        if (end - block_pos_ >= static_cast<size_t>(line_limit)) return false;
        line_start_ = block_start_ + static_cast<int64_t>(block_pos_);
        line = std::string_view(base + block_pos_, end - block_pos_);
        block_pos_ = lf + 1;
        return true;
    }
    // The hot loop of next_line_after, over the stretch already known to be clean: stops
    // before the first line that it cannot take or that pass_over does not hold for.
    // The LFs are taken in turn from the words of lf_bits_, each found with one bit scan.
    template <class PassOver>
    void pass_clean_lines(PassOver pass_over) {
        size_t pos = block_pos_;
        const size_t clean_end = clean_end_;
        if (failed_) return;  // a failed reader delivers nothing, not even from its buffer
        if (pos < clean_start_ || pos >= clean_end) return;
        const char* base = block_.get();
        size_t word = pos / 64;
        uint64_t bits = lf_bits_[word] & (~uint64_t{0} << (pos % 64));
        for (;;) {
            while (bits == 0) {
                if (++word * 64 >= clean_end) {
                    block_pos_ = pos;
                    return;
                }
                bits = lf_bits_[word];
            }
            const size_t lf = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            if (lf >= clean_end) break;
            const size_t end = lf > pos && base[lf - 1] == '\r' ? lf - 1 : lf;
            if (end - pos >= static_cast<size_t>(line_limit)) break;
            if (!pass_over(std::string_view(base + pos, end - pos))) break;
            pos = lf + 1;
            bits &= bits - 1;
        }
        block_pos_ = pos;
    }
    static constexpr size_t no_lf = SIZE_MAX;
    // The first LF of [from, to), which lies in the clean stretch; no_lf when there is none.
    size_t find_lf(size_t from, size_t to) const {
        size_t word = from / 64;
        uint64_t bits = lf_bits_[word] & (~uint64_t{0} << (from % 64));
        while (bits == 0) {
            if (++word * 64 >= to) return no_lf;
            bits = lf_bits_[word];
        }
        const size_t at = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        return at < to ? at : no_lf;
    }
    // Grows the stretch known to hold no NUL, no Ctrl-Z and no CR without its LF, whose LF
    // positions are marked in lf_bits_, so that it covers [from, to) as far as it can.
    void clean_through(size_t from, size_t to);
    // Marks the LFs of the 64-byte words from the one holding from; stops at the first byte
    // at or after from that the plain path refuses (true) or once past to (false).
    bool scan_words(size_t from, size_t to, size_t& stop);

    ReaderRole role_;
    ScriptBytes bytes_;
    // The descriptor is this reader's own: read in turn and closed with the reader. Any other
    // bytes are read by position.
    bool owned_ = false;
    uint64_t buffer_drops_ = 0;
    bool failed_ = true;
    bool read_error_ = false;
    // A read of this operation gave 0 bytes: the data in hand ends at the buffer's end. Only
    // such a read tells the end (a file of /proc delivers its data in short pieces), and
    // every operation asks the file again, since the caller may have waited between two of
    // them (a prompt, a program, a blocked write) while the file grew.
    bool end_in_hand_ = false;
    int64_t length_ = -1;   // the length given to open_shared
    int64_t ends_at_ = -1;  // where a read came short at that length: the end for good
    // The buffer was dropped: the next block reads a little of what lies before the position
    // too.
    bool dropped_ = false;
    std::string shown_name_;
    int64_t block_start_ = 0;  // file offset of block_[0]
    int64_t line_start_ = 0;
    size_t block_len_ = 0;
    size_t block_pos_ = 0;  // index of the first byte not yet consumed
    size_t clean_start_ = 0;
    size_t clean_end_ = 0;
    bool clean_stopped_ = false;  // clean_end_ is the index of a byte the plain path refuses
    size_t capacity_;
    std::unique_ptr<char[]> block_;        // capacity_ bytes and a zero pad for the scan
    std::unique_ptr<uint64_t[]> lf_bits_;  // a bit for each byte of block_ that is an LF
};
