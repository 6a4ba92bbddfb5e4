// The script's code page: its text shown in the terminal's character set, typed text stored in it.
#pragma once

#include <string>
#include <string_view>

class Platform;

// Each entry has a conversion of its own, set up by codepage_start and used by the calls
// given that entry.

// Sets up the conversion between the single-byte code page code_page and the terminal's
// character set (the locale's), once an entry, before any text is converted. Nothing is
// converted when code_page is empty or names the set the terminal already has. Returns the
// one-line message of a refused code page, empty when it is taken.
std::string codepage_start(Platform& entry, const std::string& code_page);

// Whether the entry converts at all; without a code page every byte goes out and comes in as is.
bool codepage_converts(Platform& entry);

// Text of the code page as the terminal shows it: 0x00-0x7F as they are, every other byte as
// its character in the terminal's set, or '?' where that set has none. The view is of text
// itself when nothing changes, else of a buffer that lives until the next call.
std::string_view codepage_to_terminal(Platform& entry, std::string_view text);

// Typed text, in the terminal's set, taken one byte at a time: returns the code page's byte
// for the character this byte completes ('?' for a character the code page cannot hold, or
// for a broken sequence), or -1 while the character is incomplete. again is set when the
// byte was not part of the character returned and must be taken once more.
int codepage_from_typed(Platform& entry, unsigned char byte, bool& again);

// At the end of the input: '?' for a typed character left incomplete, else -1.
int codepage_typed_end(Platform& entry);
// Text as UTF-8 for a document another program reads (JSON, the language server): each byte
// of the single-byte code page code_page as its character (U+FFFD where it has none); with no
// code page, or one iconv does not know, valid UTF-8 as it is and every other byte as U+FFFD.
std::string codepage_text_to_utf8(const std::string& code_page, std::string_view text);
// The other way: UTF-8 text (from an editor) in the single-byte code page code_page; a
// character the page has no byte for becomes '?'. Unchanged when iconv does not know the page.
std::string codepage_text_from_utf8(const std::string& code_page, std::string_view text);
