// ScriptReader: the line rule over a buffered file read by position, so a seek costs no system call.
#include "core/script_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/commands.h"
#include "core/line_scan.h"
#include "core/text.h"
#include "platform/dos_text.h"
#include "platform/files.h"

// How far ahead of a line the clean stretch is grown at a time.
constexpr size_t clean_step = 4096;

ScriptReader::ScriptReader(ReaderRole role)
    : ScriptReader(role, role == ReaderRole::script ? script_buffer_size : value_buffer_size) {}

// The pad covers a last word scanned past the data and the byte after it.
constexpr size_t scan_pad = 64 + 16;

// Neither array is initialised here: refill zeroes the pad behind each block it reads, and a word
// of lf_bits_ is read only after scan_words has written it.
ScriptReader::ScriptReader(ReaderRole role, size_t buffer_size)
    : role_(role),
      capacity_(buffer_size),
      block_(new char[buffer_size + scan_pad]),
      lf_bits_(new uint64_t[(buffer_size + scan_pad) / 64 + 1]) {}

void ScriptReader::open(const Folder& folder, const char* path, std::string_view shown_name) {
    close();
    const int handle = file_open_read(folder, path);
    start(ScriptBytes::file(handle < 0 ? -1 : handle), true,
          shown_name.empty() ? std::string_view(path) : shown_name);
    read_error_ = handle == file_held;  // there, only unreadable now: not missing
}

void ScriptReader::open_text(std::string_view text, std::string_view shown_name) {
    close();
    start(ScriptBytes::text(text), false, shown_name);
}

void ScriptReader::open_shared(ScriptBytes bytes, std::string_view shown_name, int64_t length) {
    close();
    start(bytes, false, shown_name);
    length_ = length;
}

void ScriptReader::start(ScriptBytes bytes, bool owned, std::string_view shown_name) {
    bytes_ = bytes;
    owned_ = owned;
    failed_ = !bytes_.valid();
    read_error_ = false;
    shown_name_ = shown_name;
    length_ = ends_at_ = -1;
    line_start_ = 0;
    empty_buffer(0);
    dropped_ = false;
}

void ScriptReader::close() {
    if (owned_ && bytes_.handle() >= 0) file_close(bytes_.handle());
    bytes_ = ScriptBytes();
    owned_ = false;
}

void ScriptReader::empty_buffer(int64_t start) {
    block_start_ = start;
    block_len_ = 0;
    block_pos_ = 0;
    end_in_hand_ = false;
    clean_start_ = clean_end_ = 0;
    clean_stopped_ = false;
}

// A block read after a drop starts up to this far before the position (at a multiple of it):
// a loop that goes back a little way, as one around a program does after the program dropped
// the buffer, finds its head in the same block.
constexpr int64_t look_back = 4096;

bool ScriptReader::refill() {
    if (!bytes_.valid() || end_in_hand_) return false;
    const int64_t next_start = block_start_ + static_cast<int64_t>(block_len_);
    if (ends_at_ >= 0 && next_start >= ends_at_) return false;
    int64_t from = next_start;
    if (dropped_) {
        dropped_ = false;
        from -= std::min(next_start % look_back, static_cast<int64_t>(capacity_ / 2));
    }
    long n = owned_ ? file_read_from(bytes_.handle(), block_.get(), capacity_, from)
                    : bytes_.read_at(block_.get(), capacity_, from);
    empty_buffer(from);
    if (n < 0) {
        read_error_ = true;
        failed_ = true;
        return false;
    }
    const size_t behind = static_cast<size_t>(next_start - from);
    // Nothing read past the position: only a read that gives 0 bytes there tells the end.
    if (behind > 0 && static_cast<size_t>(n) <= behind) {
        empty_buffer(next_start);
        return refill();
    }
    block_len_ = static_cast<size_t>(n);
    block_pos_ = behind;
    if (length_ >= 0 && block_len_ < capacity_ && from + n == length_) ends_at_ = length_;
    std::memset(block_.get() + block_len_, 0, scan_pad);
    end_in_hand_ = block_len_ == 0;
    return block_len_ > 0;
}

bool ScriptReader::scan_words(size_t from, size_t to, size_t& stop) {
    size_t word = from / 64;
    // Bytes before from share its word but do not count: with from = 70 the scan starts at word 1
    // and ignores what is refused at 64 to 69. Their LFs are marked all the same, so find_lf and
    // pass_clean_lines mask them off.
    uint64_t counted = ~uint64_t{0} << (from % 64);
    for (;;) {
        const WordBits bits = word_bits(block_.get() + word * 64);
        lf_bits_[word] = bits.lf;
        if ((bits.refused & counted) != 0) {
            stop = word * 64 + static_cast<size_t>(__builtin_ctzll(bits.refused & counted));
            return true;
        }
        counted = ~uint64_t{0};
        if (++word * 64 >= to) {
            stop = word * 64;
            return false;
        }
    }
}

// The zero pad after the data makes block_len_ itself a refused byte, so the stretch never
// passes the data's end, and a CR as the last byte read counts as one without its LF.
void ScriptReader::clean_through(size_t from, size_t to) {
    size_t stop = 0;
    // After a seek back, from can lie before the stretch. The gap is scanned and joined on, unless
    // it holds a refused byte: with from = 10, clean_start_ = 100 and such a byte at 40, the
    // stretch becomes [10, 40).
    if (from < clean_start_) {
        const bool refused = scan_words(from, clean_start_, stop);
        if (refused && stop < clean_start_) {
            clean_end_ = stop;
            clean_stopped_ = true;
        }
        clean_start_ = from;
    } else if (from > clean_end_) {
        clean_start_ = clean_end_ = from;
        clean_stopped_ = false;
    }
    // While clean_stopped_ is set, the byte at clean_end_ is known to be refused, so repeated
    // calls do not scan it again.
    if (clean_end_ < to && !clean_stopped_) {
        clean_stopped_ = scan_words(clean_end_, std::max(to, clean_end_ + clean_step), stop);
        clean_end_ = std::min(stop, block_len_);
    }
}

void ScriptReader::read_line(LineBuffer& buf) {
    end_in_hand_ = false;
    read_line_in_hand(buf);
}

void ScriptReader::read_line_in_hand(LineBuffer& buf) {
    std::string_view plain;
    // When take_plain refuses a line it consumes none of it, so the loop below starts at the same
    // byte. That loop handles lines that are too long, cross the buffer's end, lack an LF or hold
    // a NUL, a Ctrl-Z or a stray CR.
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
            ptrdiff_t take = std::min<ptrdiff_t>(run_end - p, line_limit - n);
            std::memcpy(buf.text + n, p, static_cast<size_t>(take));
            n += static_cast<int>(take);
            p += take;
            // A CR right after the 254th character stays unread, as does an LF there, so 254
            // characters with CR LF behind them are followed by an empty line.
            if (p == cr && n < line_limit) ++p;
        }
        block_pos_ = static_cast<size_t>(p - block_.get());
        // Ctrl-Z is not consumed: the text before it is delivered now, and the next read meets it
        // again with n == 0 and fails.
        if (n == line_limit || p == eot) break;
        if (p == lf) {
            ++block_pos_;
            buf.text[n] = '\0';
            return;
        }
    }
    buf.text[n] = '\0';
    // An empty line with its LF has returned above, so no characters here means that the text has
    // ended. A last line without an LF is delivered first, and the read after it fails.
    if (n == 0) failed_ = true;
}

bool ScriptReader::next_line(std::string_view& line, LineBuffer& spill) {
    end_in_hand_ = false;
    return next_line_in_hand(line, spill);
}

bool ScriptReader::next_line_in_hand(std::string_view& line, LineBuffer& spill) {
    if (take_plain(line)) return true;
    read_line_in_hand(spill);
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
    end_in_hand_ = false;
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
    empty_buffer(pos);
}

void ScriptReader::drop_buffer() {
    if (failed_) return;
    ++buffer_drops_;
    empty_buffer(tell());
    dropped_ = true;
}

bool ScriptReader::identity(FileIdentity& id) const {
    return bytes_.handle() >= 0 && file_identity(bytes_.handle(), id);
}

bool ScriptReader::read_normalised(LineBuffer& buf, Norm norm) {
    read_line(buf);
    norm(buf.text);
    return !failed_;
}

bool ScriptReader::require_line(LineBuffer& buf, Norm norm) {
    do {
        if (!read_normalised(buf, norm)) return false;
    } while (buf.empty());
    return true;
}

std::string ScriptReader::failure(std::string_view message) const {
    return read_error_ ? read_error_message() : std::string(message);
}

std::string ScriptReader::read_error_message() const {
    const Enclosed what =
        role_ == ReaderRole::script ? message::script_unreadable : message::value_unreadable;
    return what.around(shown_name_);
}
