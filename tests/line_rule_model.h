// LineRuleModel: the line rule taken one byte at a time, the reference the reader is tested
// against (by the differential tests and the reader's fuzz target).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LineRuleModel {
    // The text is read where it stands: it must outlive the model.
    explicit LineRuleModel(std::string_view text) : content(text) {}

    std::string_view content;
    int64_t pos = 0;
    bool failed = false;

    void reset() {
        pos = 0;
        failed = false;
    }

    // The rule's next line as it stands in the text, zero bytes included; false, and failed,
    // at the end of the text.
    bool read_raw_line(std::string& line) {
        line.clear();
        if (failed) return false;
        bool ended_by_break = false;
        while (pos < static_cast<int64_t>(content.size())) {
            const char c = content[static_cast<size_t>(pos)];
            if (c == '\x1a' || line.size() == 254) break;
            ++pos;
            if (c == '\r') continue;
            if (c == '\n') {
                ended_by_break = true;
                break;
            }
            line += c;
        }
        if (line.empty() && !ended_by_break) {
            failed = true;
            return false;
        }
        return true;
    }

    // The line's text as every user sees it: up to its first NUL.
    bool read_line(std::string& line) {
        const bool ok = read_raw_line(line);
        line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        return ok;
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

    // The reader's tell: -1 once failed.
    int64_t tell() const { return failed ? -1 : pos; }

    void seek(int64_t to) {
        if (failed || to < 0) {
            failed = true;
            return;
        }
        pos = to;
    }
};
