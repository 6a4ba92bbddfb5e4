// Line hints: edit distance one against the command keywords, hidden bytes, UTF-8 form.
#include "diag/line_hints.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/commands.h"
#include "core/line_buffer.h"
#include "core/line_scan.h"
#include "core/text.h"

// Calls f with each keyword that does something as a command line, in the chain's order,
// until f says it has found one.
template <class F>
static std::string_view first_keyword(F f) {
    for (const CommandRule& rule : chain) {
        for (std::string_view k : {rule.keyword, rule.also}) {
            if (!k.empty() && f(k)) return k;
        }
    }
    return {};
}

// Optimal string alignment distance, but only whether it is exactly one.
bool one_edit_apart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1 || a == b) return false;
    size_t prefix = 0;
    while (prefix < a.size() && a[prefix] == b[prefix]) ++prefix;
    if (a.size() + 1 == b.size()) return a.substr(prefix) == b.substr(prefix + 1);
    if (a.size() != b.size()) return false;
    if (a.substr(prefix + 1) == b.substr(prefix + 1)) return true;  // one letter changed
    return prefix + 1 < a.size() && a[prefix] == b[prefix + 1] && a[prefix + 1] == b[prefix] &&
           a.substr(prefix + 2) == b.substr(prefix + 2);
}

// Near misses are sought only for the longer keywords: one letter away from "do" or "if"
// lies too much ordinary text.
std::string_view near_keyword(std::string_view lowered) {
    // A line longer than every keyword by two is no edit away from any.
    if (lowered.size() > longest_keyword() + 1) return {};
    return first_keyword(
        [lowered](std::string_view k) { return k.size() >= 4 && one_edit_apart(lowered, k); });
}

std::string_view keyword_with_text(std::string_view lowered) {
    size_t gap = lowered.find_first_of(" \t");
    if (gap == std::string_view::npos) return {};
    std::string_view first = lowered.substr(0, gap);
    return first_keyword([first](std::string_view k) { return first == k; });
}

// The length of a hidden sequence at s, 0 when the byte there shows.
static size_t hidden_length(std::string_view s, std::string& name) {
    auto u = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned c = u(0);
    char hex[16];
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
        std::snprintf(hex, sizeof hex, "byte 0x%02X", c);
        name = hex;
        return 1;
    }
    if (c == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        name = "a byte-order mark";
        return 3;
    }
    if (c == 0xE2 && u(1) == 0x80 && u(2) >= 0x8B && u(2) <= 0x8F) {
        name = "a zero-width character";
        return 3;
    }
    if (c == 0xE2 && u(1) == 0x81 && u(2) == 0xA0) {
        name = "a word joiner";
        return 3;
    }
    if (c == 0xE2 && u(1) == 0x80 && (u(2) <= 0x8A || u(2) == 0xAF)) {
        name = "a Unicode space";
        return 3;
    }
    if (c == 0xC2 && (u(1) == 0xA0 || u(1) == 0xAD)) {
        name = u(1) == 0xA0 ? "a no-break space" : "a soft hyphen";
        return 2;
    }
    return 0;
}

// Whether a hidden sequence can begin at a byte: a control character but tab, DEL, or the
// first byte of one of the UTF-8 forms hidden_length knows.
static bool may_hide(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f || c == 0xC2 || c == 0xE2 || c == 0xEF;
}

std::string visible_text(std::string_view lowered, std::string& first_hidden) {
    first_hidden.clear();
    // Most lines hold no byte that can hide anything: nothing to take out.
    size_t from = printable_prefix(lowered.data(), lowered.size());
    while (from < lowered.size() && !may_hide(static_cast<unsigned char>(lowered[from]))) ++from;
    if (from == lowered.size()) return {};
    std::string out(lowered.substr(0, from));
    for (size_t i = from; i < lowered.size();) {
        std::string name;
        size_t n = hidden_length(lowered.substr(i), name);
        if (n == 0) {
            out += lowered[i++];
            continue;
        }
        if (first_hidden.empty()) first_hidden = name;
        i += n;
    }
    if (first_hidden.empty()) return {};
    LineBuffer buf;
    buf.assign(out);
    trim_lower(buf.text);
    return std::string(buf.view());
}

bool valid_utf8(std::string_view text, bool cut_at_end, unsigned char& bad, size_t& owed) {
    size_t i = 0;
    // The rest of a sequence that the piece before began.
    for (; owed > 0 && i < text.size(); --owed, ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            owed = 0;
            break;
        }
    }
    while (i < text.size()) {
        i += ascii_prefix(text.data() + i, text.size() - i);
        if (i == text.size()) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80                 ? 0
                   : c >= 0xC2 && c <= 0xDF ? 1
                   : c >= 0xE0 && c <= 0xEF ? 2
                   : c >= 0xF0 && c <= 0xF4 ? 3
                                            : 99;
        if (n == 99) {
            bad = c;
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size()) {
                if (!cut_at_end) return bad = c, false;
                owed = n + 1 - k;
                return true;
            }
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                bad = c;
                return false;
            }
        }
        i += n + 1;
    }
    return true;
}
