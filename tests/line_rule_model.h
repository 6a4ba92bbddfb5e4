// LineRuleModel: the line rule taken one byte at a time, the reference the reader is tested
// against.
#pragma once

#include <cstdint>
#include <string>

struct LineRuleModel {
    explicit LineRuleModel(std::string text) : content(std::move(text)) {}

    std::string content;
    int64_t pos = 0;
    bool failed = false;

    void reset() {
        pos = 0;
        failed = false;
    }

    // The line's text as every user sees it: up to its first NUL.
    bool read_line(std::string& line) {
        line.clear();
        if (failed) return false;
        size_t n = 0;
        bool ended_by_break = false;
        while (pos < static_cast<int64_t>(content.size())) {
            const char c = content[static_cast<size_t>(pos)];
            if (c == '\x1a' || n == 254) break;
            ++pos;
            if (c == '\r') continue;
            if (c == '\n') {
                ended_by_break = true;
                break;
            }
            line += c;
            ++n;
        }
        if (n == 0 && !ended_by_break) {
            failed = true;
            return false;
        }
        line = line.substr(0, line.find('\0'));
        return true;
    }

    bool read_char(char& ch) {
        if (failed) return false;
        while (pos < static_cast<int64_t>(content.size())) {
            const char c = content[static_cast<size_t>(pos)];
            if (c == '\x1a') break;
            ++pos;
            if (c == '\r') continue;
            ch = c;
            return true;
        }
        failed = true;
        return false;
    }

    void seek(int64_t to) {
        if (failed || to < 0) {
            failed = true;
            return;
        }
        pos = to;
    }
};
