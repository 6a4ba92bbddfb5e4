// Document: the text split at line feeds, and the editor's column units counted from bytes.
#include "lsp/document.h"

#include "platform/codepage.h"

void Document::set_text(std::string_view utf8, const std::string& code_page) {
    single_byte_ = !code_page.empty();
    bytes_ = single_byte_ ? codepage_text_from_utf8(code_page, utf8) : std::string(utf8);
    starts_.assign(1, 0);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (bytes_[i] == '\n') starts_.push_back(i + 1);
    }
}

std::string_view Document::line(int64_t n) const {
    if (n < 0 || n >= line_count()) return {};
    size_t start = starts_[static_cast<size_t>(n)];
    size_t end = n + 1 < line_count() ? starts_[static_cast<size_t>(n) + 1] - 1 : bytes_.size();
    std::string_view l(bytes_.data() + start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
}

int64_t Document::units(int64_t n, size_t bytes) const {
    std::string_view l = line(n).substr(0, bytes);
    if (single_byte_) return static_cast<int64_t>(l.size());
    // Each character of the UTF-8 form: a U+FFFD for a bad byte is one unit too.
    std::string text = codepage_text_to_utf8("", l);
    int64_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) count += c >= 0xF0 ? 2 : 1;
    }
    return count;
}
