// LineBuffer: one script line of at most 254 characters and its terminating zero.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/dos_text.h"

constexpr int line_limit = 254;

struct LineBuffer {
    char text[256] = {};

    // The text up to its first zero byte: a zero read from a file ends the line.
    std::string_view view() const { return std::string_view(text, std::strlen(text)); }
    // Without a strlen: the bytes of s, then the zero that ends the text.
    bool operator==(std::string_view s) const {
        return s.size() <= line_limit && std::memcmp(text, s.data(), s.size()) == 0 &&
               text[s.size()] == '\0';
    }
    bool empty() const { return text[0] == '\0'; }
    char first() const { return text[0]; }
    char last() const {
        size_t n = std::strlen(text);
        return n == 0 ? '\0' : text[n - 1];
    }
    void clear() { text[0] = '\0'; }
    // Copies s, cut to the line limit; s may lie in text itself.
    void assign(std::string_view s) {
        size_t n = s.size() < line_limit ? s.size() : line_limit;
        std::memmove(text, s.data(), n);
        text[n] = '\0';
    }
    // assign, with A-Z lowered: what trim_lower makes of a line that s holds trimmed.
    void assign_lowered(std::string_view s) {
        assign(s);
        for (char* c = text; *c != '\0'; ++c) *c = lower_letter(*c);
    }
};
