// UTF-8 sequences, as every system and layer tells them.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 sequence at the start of s, 0 when there is none.
inline size_t utf8_sequence(std::string_view s) {
    if (s.empty()) return 0;
    auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned c = u(0);
    const size_t n = c < 0x80                 ? 1
                     : c >= 0xC2 && c <= 0xDF ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((u(i) & 0xC0) != 0x80) return 0;
    }
    if (n == 3 && ((c == 0xE0 && u(1) < 0xA0) || (c == 0xED && u(1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && u(1) < 0x90) || (c == 0xF4 && u(1) >= 0x90))) return 0;
    return n;
}
