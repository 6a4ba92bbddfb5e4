// The 8-character rule: a value's name, and a script's base name, count by their first 8
// characters, on every system.
#pragma once

#include <cstddef>
#include <string_view>

// How many characters of a name count.
constexpr size_t name_characters = 8;

// How a name's bytes make its characters: each byte one (a script of a code page, given with
// --codepage), or each whole UTF-8 sequence one, a byte that starts no well-formed sequence
// then one by itself. A name is never cut inside a sequence.
enum class NameEncoding { utf8, code_page };

// The encoding of names for a run or check given code_page (empty: none).
inline NameEncoding name_encoding(std::string_view code_page) {
    return code_page.empty() ? NameEncoding::utf8 : NameEncoding::code_page;
}

// The first 8 characters of name (all of it when it has no more).
std::string_view name_first_characters(std::string_view name, NameEncoding encoding);
