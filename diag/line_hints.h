// Line hints: the near misses of keywords that make a line silently do nothing.
#pragma once

#include <string>
#include <string_view>

// Whether b is a with one letter added, dropped, changed, or two neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b);
// The command keyword one letter away from the lowered line (a letter added, dropped,
// changed, or two neighbours swapped); empty when there is none or the line is one.
std::string_view near_keyword(std::string_view lowered);
// The command keyword that begins the lowered line before a blank or tab with more text
// after it ("goto start:"); empty when there is none.
std::string_view keyword_with_text(std::string_view lowered);
// The line without the bytes that do not show (control bytes, a byte-order mark, zero-width
// and no-break spaces in UTF-8), trimmed and lowered again; first_hidden tells the first
// such sequence ("a byte-order mark", "byte 0x0C"). Empty when nothing was hidden.
std::string visible_text(std::string_view lowered, std::string& first_hidden);
// True when every byte above 0x7F belongs to a well-formed UTF-8 sequence, the pieces of a
// long line judged as one line: owed is the number of bytes of a sequence that the piece
// before left open (0 for a line's first piece), and is set to what this piece leaves open
// when cut_at_end. bad is the first bad byte.
bool valid_utf8(std::string_view text, bool cut_at_end, unsigned char& bad, size_t& owed);
