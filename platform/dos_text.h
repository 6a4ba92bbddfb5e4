// The two rules of DOS text that every layer shares: the byte that ends a text, and the
// letters that letter case ignores.
#pragma once

// Ctrl-Z: what follows it in a file or on standard input is no longer text.
constexpr char ctrl_z = '\x1a';

// A-Z to a-z; every other byte, 0x80-0xFF included, stays.
inline char lower_letter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
