// LineCounter: LFs counted forward from the nearest checkpoint or from the cursor.
#include "diag/line_counter.h"

#include <algorithm>
#include <cstring>

#include "core/line_scan.h"
#include "platform/dos_text.h"
#include "platform/files.h"

bool LineCounter::open(const char* path) {
    close();
    start(ScriptBytes::file(file_open_read(Folder{}, path)), true);
    return bytes_.valid();
}

void LineCounter::open_shared(ScriptBytes bytes) {
    close();
    start(bytes, false);
}

void LineCounter::start(ScriptBytes bytes, bool owned) {
    bytes_ = bytes;
    owned_ = owned;
    pos_ = lfs_ = 0;
    before_ = '\n';
    buffer_start_ = buffer_len_ = 0;
    checkpoints_ = 0;
    spacing_ = 4096;
}

void LineCounter::close() {
    if (owned_ && bytes_.handle() >= 0) file_close(bytes_.handle());
    bytes_ = ScriptBytes();
    owned_ = false;
}

// Makes the buffer hold the byte at pos; false at the end of the file or on an error.
bool LineCounter::load(int64_t pos) {
    if (pos >= buffer_start_ && pos < buffer_start_ + buffer_len_) return true;
    if (!bytes_.valid()) return false;
    long n = bytes_.read_at(buffer_, buffer_size, pos);
    buffer_start_ = pos;
    buffer_len_ = n > 0 ? n : 0;
    return buffer_len_ > 0;
}

void LineCounter::note_checkpoint() {
    int64_t last = checkpoints_ > 0 ? table_[checkpoints_ - 1].pos : 0;
    if (pos_ - last < spacing_) return;
    if (checkpoints_ == checkpoint_capacity) {
        for (int i = 0; i < checkpoint_capacity / 2; ++i) table_[i] = table_[2 * i + 1];
        checkpoints_ = checkpoint_capacity / 2;
        spacing_ *= 2;
    }
    table_[checkpoints_++] = Checkpoint{pos_, lfs_, before_};
}

void LineCounter::move_to(int64_t pos) {
    // From the last checkpoint at or before pos, unless the cursor is nearer: it is when pos
    // lies ahead of it and no checkpoint does, as on a forward walk.
    const bool ahead = pos >= pos_ && (checkpoints_ == 0 || table_[checkpoints_ - 1].pos <= pos_);
    if (!ahead) {
        Checkpoint* end = table_ + checkpoints_;
        Checkpoint* after = std::upper_bound(
            table_, end, pos, [](int64_t p, const Checkpoint& c) { return p < c.pos; });
        Checkpoint start = after == table_ ? Checkpoint{0, 0, '\n'} : *(after - 1);
        if (pos < pos_ || start.pos > pos_) {
            pos_ = start.pos;
            lfs_ = start.lfs;
            before_ = start.before;
        }
    }
    while (pos_ < pos && load(pos_)) {
        const char* p = buffer_ + (pos_ - buffer_start_);
        int64_t n = std::min(pos, buffer_start_ + buffer_len_) - pos_;
        lfs_ += static_cast<int64_t>(count_lf(p, static_cast<size_t>(n)));
        before_ = p[n - 1];
        pos_ += n;
        bool tracked = checkpoints_ == 0 || pos_ > table_[checkpoints_ - 1].pos;
        if (tracked) note_checkpoint();
    }
}

int64_t LineCounter::line_of_read_ending(int64_t pos) {
    // A step forward within the buffer, with no checkpoint ahead, as a trace makes line
    // after line: counted here.
    const int64_t step = pos - pos_;
    if (step > 0 && pos_ >= buffer_start_ && pos <= buffer_start_ + buffer_len_ &&
        (checkpoints_ == 0 || table_[checkpoints_ - 1].pos <= pos_)) {
        const char* p = buffer_ + (pos_ - buffer_start_);
        lfs_ += static_cast<int64_t>(count_lf(p, static_cast<size_t>(step)));
        before_ = p[step - 1];
        pos_ = pos;
        if (pos_ - (checkpoints_ > 0 ? table_[checkpoints_ - 1].pos : 0) >= spacing_) {
            note_checkpoint();
        }
    } else {
        move_to(pos);
    }
    return lfs_ + 1 - (before_ == '\n' ? 1 : 0);
}

// Counts on from the cursor to the first Ctrl-Z or the end of the file.
int64_t LineCounter::last_line() {
    for (;;) {
        if (!load(pos_)) break;
        const char* p = buffer_ + (pos_ - buffer_start_);
        int64_t n = buffer_start_ + buffer_len_ - pos_;
        const char* stop = static_cast<const char*>(std::memchr(p, ctrl_z, static_cast<size_t>(n)));
        if (stop != nullptr) n = stop - p;
        if (n > 0) move_to(pos_ + n);
        if (stop != nullptr) break;
    }
    return pos_ == 0 ? 1 : line_of_read_ending(pos_);
}
