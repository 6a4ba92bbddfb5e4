// ScriptReader: the line rule over a buffered file; a seek inside the buffer costs no system call.
#include "core/script_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/fatal.h"
#include "core/text.h"
#include "platform/files.h"

constexpr char ctrl_z = '\x1a';

void ScriptReader::open(const char* path) {
    close();
    handle_ = file_open_read(path);
    failed_ = handle_ < 0;
    block_start_ = 0;
    block_len_ = 0;
    block_pos_ = 0;
}

void ScriptReader::close() {
    if (handle_ >= 0) file_close(handle_);
    handle_ = -1;
}

bool ScriptReader::refill() {
    if (handle_ < 0) return false;
    block_start_ += block_len_;
    block_pos_ = 0;
    long n = file_read(handle_, block_, sizeof block_);
    block_len_ = n > 0 ? static_cast<uint32_t>(n) : 0;
    return block_len_ > 0;  // a read error is taken as the end of the text
}

void ScriptReader::read_line(LineBuffer& buf) {
    buf.text[0] = '\0';
    if (failed_) return;
    int n = 0;
    for (;;) {
        if (block_pos_ == block_len_ && !refill()) break;
        const char* p = block_ + block_pos_;
        const char* end = block_ + block_len_;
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
        block_pos_ = static_cast<uint32_t>(p - block_);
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

int32_t ScriptReader::tell() {
    int64_t pos = block_start_ + block_pos_;
    if (failed_ || pos > INT32_MAX) {
        failed_ = true;
        return -1;
    }
    return static_cast<int32_t>(pos);
}

void ScriptReader::seek(int32_t pos) {
    if (failed_ || pos < 0) {
        failed_ = true;
        return;
    }
    if (pos >= block_start_ && pos <= block_start_ + block_len_) {
        block_pos_ = static_cast<uint32_t>(pos - block_start_);
        return;
    }
    if (!file_seek(handle_, pos)) {
        failed_ = true;
        return;
    }
    block_start_ = pos;
    block_len_ = 0;
    block_pos_ = 0;
}

bool ScriptReader::require_line(LineBuffer& buf, Norm norm, std::string_view message) {
    do {
        read_line(buf);
        norm(buf.text);
        if (failed_) {
            fatal_exit(message);
            return false;
        }
    } while (buf.empty());
    return true;
}
