// Document: a script an editor has open, as the checker reads it, with positions in UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_rule.h"

class Document {
  public:
    // The editor's UTF-8 text; with a code page, held in that code page's bytes, as on disk.
    void set_text(std::string_view utf8, const std::string& code_page);
    const std::string& bytes() const { return bytes_; }
    int64_t line_count() const { return static_cast<int64_t>(starts_.size()); }
    // Line n (0-based, as the protocol counts) without its line end; empty past the end.
    std::string_view line(int64_t n) const;
    // UTF-16 units of the first bytes of line n: a byte of a code page is one character,
    // UTF-8 counts by its characters, and a byte that is no UTF-8 is one U+FFFD.
    int64_t units(int64_t n, size_t bytes) const;
    int64_t units(int64_t n) const { return units(n, line(n).size()); }
    // How the bytes make the characters of a value's name.
    NameEncoding names() const {
        return single_byte_ ? NameEncoding::code_page : NameEncoding::utf8;
    }

  private:
    std::string bytes_;
    std::vector<size_t> starts_;
    bool single_byte_ = false;
};
