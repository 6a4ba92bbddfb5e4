// Text helpers: in-place trims over zero-terminated lines, and the leading-integer rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos_text.h"

// White space here is blank and tab only; every other byte stops a trim.
char* trim_left(char* s);
char* trim_right(char* s);
char* trim(char* s);
// trim, then A-Z become a-z; no other byte changes.
char* trim_lower(char* s);

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The length of s without the white space at its end, as trim_right leaves it.
inline size_t trimmed_end(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && is_blank(s[end - 1])) --end;
    return end;
}
// The view without the white space at either end, as trim leaves a line.
inline std::string_view trim_view(std::string_view s) {
    size_t begin = 0;
    const size_t end = trimmed_end(s);
    while (begin < end && is_blank(s[begin])) ++begin;
    return std::string_view(s.data() + begin, end - begin);
}
// Whether text equals lowered once its letters A-Z are lowered; lengths are compared first.
bool equals_lowered(std::string_view text, std::string_view lowered);

// White space (blank, tab, LF, VT, FF, CR) skipped, one optional sign, then decimal
// digits up to the first other character, accumulated modulo 2^32. No digits give 0.
int32_t leading_integer(const char* s);
