// ScriptReader: the line rule over a buffered file; a seek inside the buffer costs no system call.
#include "core/script_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text.h"
#include "platform/files.h"

constexpr char ctrl_z = '\x1a';
// How far ahead of a line the clean stretch is grown at a time.
constexpr size_t clean_step = 4096;

ScriptReader::ScriptReader(ReaderRole role)
    : ScriptReader(role, role == ReaderRole::script ? script_buffer_size : value_buffer_size) {}

ScriptReader::ScriptReader(ReaderRole role, size_t buffer_size)
    : role_(role), capacity_(buffer_size), block_(new char[buffer_size]) {}

void ScriptReader::open(const char* path, std::string_view shown_name) {
    close();
    handle_ = file_open_read(path);
    failed_ = handle_ < 0;
    read_error_ = false;
    shown_name_ = shown_name.empty() ? std::string_view(path) : shown_name;
    line_start_ = 0;
    empty_buffer(0);
}

void ScriptReader::close() {
    if (handle_ >= 0) file_close(handle_);
    handle_ = -1;
}

void ScriptReader::empty_buffer(int64_t start) {
    block_start_ = start;
    block_len_ = 0;
    block_pos_ = 0;
    at_end_ = false;
    clean_start_ = clean_end_ = 0;
    clean_stopped_ = false;
}

bool ScriptReader::refill() {
    if (handle_ < 0 || at_end_) return false;
    int64_t next_start = block_start_ + static_cast<int64_t>(block_len_);
    long n = file_read(handle_, block_.get(), capacity_);
    empty_buffer(next_start);
    if (n < 0) {
        read_error_ = true;
        failed_ = true;
        return false;
    }
    block_len_ = static_cast<size_t>(n);
    // Only a regular file is ever open, and its read comes short only at its end.
    at_end_ = block_len_ < capacity_;
    return block_len_ > 0;
}

// The first byte of [p, end) that the plain path cannot take: a NUL, a Ctrl-Z, or a CR whose
// next byte is no LF (a CR at the end of the buffer counts, its next byte being unknown).
// Sixteen bytes a step, compared with their successors.
static const char* find_irregular(const char* p, const char* end, const char* buffer_end) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    while (end - p >= 16 && buffer_end - p > 16) {
        Bytes here, next;
        std::memcpy(&here, p, 16);
        std::memcpy(&next, p + 1, 16);
        auto bad = (here == 0) | (here == ctrl_z) | ((here == '\r') & (next != '\n'));
        uint64_t halves[2];
        std::memcpy(halves, &bad, 16);
        if ((halves[0] | halves[1]) != 0) break;
        p += 16;
    }
    for (; p < end; ++p) {
        char c = *p;
        if (c == '\0' || c == ctrl_z) return p;
        if (c == '\r' && (p + 1 == buffer_end || p[1] != '\n')) return p;
    }
    return end;
}

bool ScriptReader::clean_through(size_t from, size_t to) {
    const char* base = block_.get();
    const char* buffer_end = base + block_len_;
    if (from < clean_start_) {
        size_t stop = static_cast<size_t>(
            find_irregular(base + from, base + clean_start_, buffer_end) - base);
        if (stop == clean_start_) {
            clean_start_ = from;
        } else {
            clean_start_ = from;
            clean_end_ = stop;
            clean_stopped_ = true;
        }
    } else if (from > clean_end_) {
        clean_start_ = clean_end_ = from;
        clean_stopped_ = false;
    }
    if (clean_end_ < to && !clean_stopped_) {
        size_t limit = std::min(block_len_, std::max(to, clean_end_ + clean_step));
        const char* stop = find_irregular(base + clean_end_, base + limit, buffer_end);
        clean_end_ = static_cast<size_t>(stop - base);
        clean_stopped_ = clean_end_ < limit;
    }
    return clean_end_ >= to;
}

// Exact: a line with no NUL, no Ctrl-Z, no CR but the one before its LF and fewer than 254
// characters is delivered by the line rule as these bytes, and its LF is consumed with it.
bool ScriptReader::take_plain(std::string_view& line) {
    if (failed_) return false;
    if (block_pos_ == block_len_ && !refill()) return false;
    const char* p = block_.get() + block_pos_;
    // A plain line has its LF within its 253 characters and a CR.
    const size_t window = std::min<size_t>(block_len_ - block_pos_, line_limit + 1);
    const void* found = std::memchr(p, '\n', window);
    if (found == nullptr) return false;
    size_t lf = static_cast<size_t>(static_cast<const char*>(found) - block_.get());
    if (!clean_through(block_pos_, lf)) return false;
    size_t end = lf;
    if (end > block_pos_ && block_[end - 1] == '\r') --end;
    if (end - block_pos_ >= static_cast<size_t>(line_limit)) return false;
    line_start_ = block_start_ + static_cast<int64_t>(block_pos_);
    line = std::string_view(p, end - block_pos_);
    block_pos_ = lf + 1;
    return true;
}

void ScriptReader::read_line(LineBuffer& buf) {
    std::string_view plain;
    if (take_plain(plain)) {
        std::memcpy(buf.text, plain.data(), plain.size());
        buf.text[plain.size()] = '\0';
        return;
    }
    buf.text[0] = '\0';
    if (failed_) return;
    line_start_ = tell();
    int n = 0;
    for (;;) {
        if (block_pos_ == block_len_ && !refill()) break;
        const char* p = block_.get() + block_pos_;
        // No more bytes than characters still wanted: a CR among them only makes another pass.
        const char* end = p + std::min<size_t>(block_len_ - block_pos_, line_limit - n);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* stop = lf != nullptr ? lf : end;
        const char* eot = static_cast<const char*>(std::memchr(p, ctrl_z, stop - p));
        if (eot != nullptr) stop = eot;
        // Copy the runs between CR bytes; after the 254th character nothing more is consumed.
        while (p < stop && n < line_limit) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', stop - p));
            const char* run_end = cr != nullptr ? cr : stop;
            long take = std::min<long>(run_end - p, line_limit - n);
            std::memcpy(buf.text + n, p, static_cast<size_t>(take));
            n += static_cast<int>(take);
            p += take;
            if (p == cr && n < line_limit) ++p;
        }
        block_pos_ = static_cast<size_t>(p - block_.get());
        if (n == line_limit || p == eot) break;
        if (p == lf) {
            ++block_pos_;
            buf.text[n] = '\0';
            return;
        }
    }
    buf.text[n] = '\0';
    if (n == 0) failed_ = true;
}

bool ScriptReader::next_line(std::string_view& line, LineBuffer& spill) {
    if (take_plain(line)) return true;
    read_line(spill);
    line = spill.view();
    return !failed_;
}

void ScriptReader::read_trimmed(LineBuffer& buf) {
    read_line(buf);
    trim(buf.text);
}

void ScriptReader::read_lowered(LineBuffer& buf) {
    read_line(buf);
    trim_lower(buf.text);
}

bool ScriptReader::read_char(char& ch) {
    if (failed_) return false;
    for (;;) {
        if (block_pos_ == block_len_ && !refill()) break;
        char c = block_[block_pos_];
        if (c == ctrl_z) break;
        ++block_pos_;
        if (c == '\r') continue;
        ch = c;
        return true;
    }
    failed_ = true;
    return false;
}

int64_t ScriptReader::tell() const {
    return failed_ ? -1 : block_start_ + static_cast<int64_t>(block_pos_);
}

void ScriptReader::seek(int64_t pos) {
    if (failed_ || pos < 0) {
        failed_ = true;
        return;
    }
    if (pos >= block_start_ && pos <= block_start_ + static_cast<int64_t>(block_len_)) {
        block_pos_ = static_cast<size_t>(pos - block_start_);
        return;
    }
    if (!file_seek(handle_, pos)) {
        failed_ = true;
        return;
    }
    empty_buffer(pos);
}

void ScriptReader::drop_buffer() {
    if (failed_) return;
    int64_t pos = tell();
    if (!file_seek(handle_, pos)) {
        failed_ = true;
        return;
    }
    empty_buffer(pos);
}

bool ScriptReader::identity(FileIdentity& id) const {
    return handle_ >= 0 && file_identity(handle_, id);
}

bool ScriptReader::require_line(LineBuffer& buf, Norm norm, std::string_view message) {
    do {
        read_line(buf);
        norm(buf.text);
        if (failed_) {
            fail(message);
            return false;
        }
    } while (buf.empty());
    return true;
}

Next ScriptReader::fail(std::initializer_list<std::string_view> parts) const {
    return read_error_ ? report_read_error() : fatal_exit(parts);
}

Next ScriptReader::report_read_error() const {
    const char* what = role_ == ReaderRole::script ? "ERROR READING SCRIPT FILE \""
                                                   : "ERROR READING VARIABLE FILE \"";
    return fatal_exit({what, shown_name_, "\"!\n"});
}
