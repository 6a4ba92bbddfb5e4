// Text helpers: in-place trims over zero-terminated lines, and the leading-integer rule.
#include "core/text.h"

#include <cstring>

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

char* trim_left(char* s) {
    size_t skip = 0;
    while (is_blank(s[skip])) ++skip;
    if (skip > 0) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return s;
}

char* trim_right(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && is_blank(s[n - 1])) --n;
    s[n] = '\0';
    return s;
}

char* trim(char* s) { return trim_left(trim_right(s)); }

char* trim_lower(char* s) {
    trim(s);
    for (char* p = s; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return s;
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
