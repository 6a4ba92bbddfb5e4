// Document: a script an editor has open, in the editor's lines and columns and in the checker's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_rule.h"

// A place in the editor's text: its line (a line feed, a CR LF or a lone CR ends one) and its
// column in the units negotiated with the editor.
struct TextPosition {
    int64_t line = 0;
    int64_t column = 0;
};

// The columns' unit: UTF-16 code units, the protocol's default, or UTF-8 bytes.
enum class ColumnUnit { utf16, utf8 };

class Document {
  public:
    // The editor's text (UTF-8); the checker reads it in the code page's bytes when there is
    // one, as on disk.
    void set_text(std::string utf8, const std::string& code_page, ColumnUnit unit);
    void set_text(std::string utf8, const std::string& code_page) {
        set_text(std::move(utf8), code_page, ColumnUnit::utf16);
    }
    // Replaces the text between two positions, each taken at the nearest place in the text
    // (a column past its line's end at that end, a line past the last at the text's end).
    void replace(TextPosition from, TextPosition to, std::string_view text);
    // What the checker reads.
    const std::string& bytes() const { return bytes_; }
    // The editor's lines.
    int64_t line_count() const { return static_cast<int64_t>(starts_.size()); }
    // The editor's line n (from 0) in the checker's bytes, without its line end; empty past
    // the end.
    std::string_view line(int64_t n) const;
    // The columns of the first bytes of the editor's line n, in the negotiated unit.
    int64_t units(int64_t n, size_t bytes) const;
    int64_t units(int64_t n) const { return units(n, line(n).size()); }
    // How the bytes make the characters of a value's name.
    NameEncoding names() const {
        return name_encoding(code_page_);
    }

    // The script's line (1-based, as the language counts them: only a line feed ends one)
    // that the editor's line n begins in.
    int64_t script_line(int64_t n) const;
    // A script line's text with its CRs dropped, as the language reads it.
    std::string script_text(int64_t line) const;
    // Where the text of a script line stands without the blanks around it.
    void span(int64_t line, TextPosition& from, TextPosition& to) const;
    // Where a script line begins, and where its line end (LF, or CR LF) begins.
    void bounds(int64_t line, TextPosition& from, TextPosition& to) const;
    // The editor's line (from 0) that a script line begins on.
    int64_t editor_line(int64_t line) const;
    int64_t script_line_count() const { return static_cast<int64_t>(script_starts_.size()); }
    // A script line in the checker's bytes, without its line end; whether that is CR LF.
    std::string_view script_bytes(int64_t line) const;
    bool ends_in_crlf(int64_t line) const;

  private:
    void index_lines();
    size_t offset_of(TextPosition at) const;
    TextPosition position_of(size_t offset) const;
    size_t line_end(size_t n) const;

    std::string text_;   // the editor's UTF-8
    std::string bytes_;  // the checker's
    std::string code_page_;
    ColumnUnit unit_ = ColumnUnit::utf16;
    std::vector<size_t> starts_;         // of the editor's lines, in text_
    std::vector<size_t> script_starts_;  // of the script's lines, in text_
    std::vector<size_t> byte_starts_;    // of the script's lines, in bytes_
    std::vector<size_t> byte_lines_;     // of the editor's lines, in bytes_
};
