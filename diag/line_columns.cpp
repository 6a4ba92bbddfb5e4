// LineColumns: one forward pass for findings in line order, from the start again otherwise.
#include "diag/line_columns.h"

#include "core/text.h"
#include "platform/files.h"
#include "platform/folder.h"

LineColumns::~LineColumns() {
    if (handle_ >= 0) file_close(handle_);
}

void LineColumns::restart() {
    at_ = 0;
    offset_ = 0;
    line_ = 1;
    block_.clear();
    if (!opened_ && !script_.in_memory) handle_ = file_open_read(script_.folder, script_.path.c_str());
    opened_ = true;
}

int LineColumns::next() {
    if (script_.in_memory) {
        return at_ < script_.text.size() ? static_cast<unsigned char>(script_.text[at_++]) : -1;
    }
    if (at_ == block_.size()) {
        if (handle_ < 0) return -1;
        block_.resize(64 * 1024);
        const long got = file_read_at(handle_, block_.data(), block_.size(), offset_);
        block_.resize(got > 0 ? static_cast<size_t>(got) : 0);
        at_ = 0;
        if (block_.empty()) return -1;
        offset_ += got;
    }
    return static_cast<unsigned char>(block_[at_++]);
}

int LineColumns::column(int64_t line) {
    if (line == last_line_) return last_column_;
    if (!opened_ || line < line_) restart();
    int c = 0;
    while (line_ < line && (c = next()) >= 0) {
        if (c == '\n') ++line_;
    }
    last_line_ = line;
    last_column_ = 1;
    if (line_ < line) return 1;
    int column = 1;
    while ((c = next()) >= 0 && c != '\n') {
        if (c == '\r') continue;
        if (!is_blank(static_cast<char>(c))) return last_column_ = column;
        ++column;
    }
    if (c == '\n') ++line_;
    return 1;
}
