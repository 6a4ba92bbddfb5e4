// Text helpers: in-place trims over zero-terminated lines, and the leading-integer rule.
#include "core/text.h"

#include <cstring>

#include "core/line_scan.h"

char* trim_left(char* s) {
    size_t skip = 0;
    while (is_blank(s[skip])) ++skip;
    if (skip > 0) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return s;
}

char* trim_right(char* s) {
    s[trimmed_end(s)] = '\0';
    return s;
}

char* trim(char* s) { return trim_left(trim_right(s)); }

// One pass over the line: the main loop and every goto search run this on each line read.
char* trim_lower(char* s) {
    size_t n = trimmed_end(s);
    size_t skip = 0;
    while (skip < n && is_blank(s[skip])) ++skip;
    n -= skip;
    // Sixteen bytes a step while they lie within the text, each block read whole before it is
    // written over the bytes it came from or before them; then the rest one by one.
    const size_t blocks = n - n % 16;
    copy_lowered(s, s + skip, blocks);
    for (size_t i = blocks; i < n; ++i) {
        s[i] = lower_letter(s[skip + i]);
    }
    s[n] = '\0';
    return s;
}

bool equals_lowered(std::string_view text, std::string_view lowered) {
    if (text.size() != lowered.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lower_letter(text[i]) != lowered[i]) return false;
    }
    return true;
}

int32_t leading_integer(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) value = value * 10u + static_cast<uint32_t>(*s - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
