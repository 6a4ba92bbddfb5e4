// Document: the editor's lines and the language's found in one scan; columns counted from UTF-8.
#include "lsp/document.h"

#include <algorithm>

#include "platform/codepage.h"

namespace {

// The bytes of the UTF-8 character that begins with c (1 for a stray continuation byte).
size_t char_length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

int64_t char_units(unsigned char lead, size_t length, ColumnUnit unit) {
    if (unit == ColumnUnit::utf8) return static_cast<int64_t>(length);
    return lead >= 0xF0 ? 2 : 1;  // beyond the BMP: a surrogate pair
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void Document::set_text(std::string utf8, const std::string& code_page, ColumnUnit unit) {
    text_ = std::move(utf8);
    code_page_ = code_page;
    unit_ = unit;
    index_lines();
}

void Document::index_lines() {
    bytes_ = code_page_.empty() ? text_ : codepage_text_from_utf8(code_page_, text_);
    starts_.assign(1, 0);
    script_starts_.assign(1, 0);
    byte_starts_.assign(1, 0);
    byte_lines_.assign(1, 0);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (bytes_[i] == '\n') {
            byte_starts_.push_back(i + 1);
            byte_lines_.push_back(i + 1);
        } else if (bytes_[i] == '\r' && (i + 1 == bytes_.size() || bytes_[i + 1] != '\n')) {
            byte_lines_.push_back(i + 1);
        }
    }
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            starts_.push_back(i + 1);
            script_starts_.push_back(i + 1);
        } else if (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n')) {
            starts_.push_back(i + 1);
        }
    }
}

// The end of the editor's line n: where its line break begins.
size_t Document::line_end(size_t n) const {
    if (n + 1 >= starts_.size()) return text_.size();
    size_t end = starts_[n + 1] - 1;
    if (text_[end] == '\n' && end > starts_[n] && text_[end - 1] == '\r') --end;
    return end;
}

size_t Document::offset_of(TextPosition at) const {
    if (at.line < 0) return 0;
    if (at.line >= line_count()) return text_.size();
    const size_t line = static_cast<size_t>(at.line);
    const size_t end = line_end(line);
    size_t offset = starts_[line];
    for (int64_t units = 0; offset < end && units < at.column;) {
        const unsigned char c = static_cast<unsigned char>(text_[offset]);
        const size_t length = std::min(char_length(c), end - offset);
        units += char_units(c, length, unit_);
        offset += length;
    }
    return offset;
}

TextPosition Document::position_of(size_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const size_t line = static_cast<size_t>(after - starts_.begin()) - 1;
    TextPosition at{static_cast<int64_t>(line), 0};
    for (size_t i = starts_[line]; i < offset;) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        const size_t length = std::min(char_length(c), offset - i);
        at.column += char_units(c, length, unit_);
        i += length;
    }
    return at;
}

void Document::replace(TextPosition from, TextPosition to, std::string_view text) {
    size_t begin = offset_of(from);
    size_t end = offset_of(to);
    if (end < begin) std::swap(begin, end);
    text_.replace(begin, end - begin, text);
    index_lines();
}

int64_t Document::script_line(int64_t n) const {
    if (n < 0 || n >= line_count()) return 0;
    const size_t start = starts_[static_cast<size_t>(n)];
    const auto after = std::upper_bound(script_starts_.begin(), script_starts_.end(), start);
    return static_cast<int64_t>(after - script_starts_.begin());
}

std::string Document::script_text(int64_t line) const {
    if (line < 1 || line > static_cast<int64_t>(script_starts_.size())) return {};
    const size_t start = script_starts_[static_cast<size_t>(line) - 1];
    const size_t end = static_cast<size_t>(line) < script_starts_.size()
                           ? script_starts_[static_cast<size_t>(line)] - 1
                           : text_.size();
    std::string text;
    for (size_t i = start; i < end; ++i) {
        if (text_[i] != '\r') text += text_[i];
    }
    return text;
}

// A CR vanishes wherever it stands in a script line, so it counts as a blank here.
void Document::span(int64_t line, TextPosition& from, TextPosition& to) const {
    const int64_t count = static_cast<int64_t>(script_starts_.size());
    line = std::clamp<int64_t>(line, 1, count);
    size_t start = script_starts_[static_cast<size_t>(line) - 1];
    size_t end = line < count ? script_starts_[static_cast<size_t>(line)] - 1 : text_.size();
    while (start < end && is_blank_byte(text_[start])) ++start;
    while (end > start && is_blank_byte(text_[end - 1])) --end;
    from = position_of(start);
    to = position_of(end);
}

// The script line's [start, end) in a text whose line starts are given, its line end excluded.
static void line_in(const std::string& text, const std::vector<size_t>& starts, int64_t line,
                    size_t& start, size_t& end) {
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(
                         line, 1, static_cast<int64_t>(starts.size()))) - 1;
    start = starts[n];
    end = n + 1 < starts.size() ? starts[n + 1] - 1 : text.size();
    if (end > start && end < text.size() && text[end] == '\n' && text[end - 1] == '\r') --end;
}

void Document::bounds(int64_t line, TextPosition& from, TextPosition& to) const {
    size_t start = 0, end = 0;
    line_in(text_, script_starts_, line, start, end);
    from = position_of(start);
    to = position_of(end);
}

int64_t Document::editor_line(int64_t line) const {
    TextPosition from, to;
    bounds(line, from, to);
    return from.line;
}

std::string_view Document::script_bytes(int64_t line) const {
    size_t start = 0, end = 0;
    line_in(bytes_, byte_starts_, line, start, end);
    return std::string_view(bytes_).substr(start, end - start);
}

bool Document::ends_in_crlf(int64_t line) const {
    size_t start = 0, end = 0;
    line_in(bytes_, byte_starts_, line, start, end);
    return end < bytes_.size() && bytes_[end] == '\r';
}

std::string_view Document::line(int64_t n) const {
    if (n < 0 || n >= static_cast<int64_t>(byte_lines_.size())) return {};
    const size_t i = static_cast<size_t>(n);
    const size_t start = byte_lines_[i];
    size_t end = i + 1 < byte_lines_.size() ? byte_lines_[i + 1] - 1 : bytes_.size();
    if (end > start && end < bytes_.size() && bytes_[end] == '\n' && bytes_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(bytes_).substr(start, end - start);
}

int64_t Document::units(int64_t n, size_t bytes) const {
    const std::string_view prefix = line(n).substr(0, bytes);
    const std::string text =
        code_page_.empty() ? std::string(prefix) : codepage_text_to_utf8(code_page_, prefix);
    int64_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = std::min(char_length(c), text.size() - i);
        count += char_units(c, length, unit_);
        i += length;
    }
    return count;
}
