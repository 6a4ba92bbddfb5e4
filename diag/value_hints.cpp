// Value hints: the 16-bit reading of a count line, and the numbers a comparison sees.
#include "diag/value_hints.h"

#include "core/line_buffer.h"
#include "core/text.h"

namespace {

std::string passes(int32_t n) {
    return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// The number as written: sign and digits; false when there are none or too many to hold.
bool written_number(std::string_view s, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digits = 0;
    value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        // Digits past the 18th are counted but not added, so value cannot overflow and the count
        // alone makes the result false.
        if (digits < 18) value = value * 10 + (s[i] - '0');
    }
    if (negative) value = -value;
    // Text after the digits is ignored: "12 abc" gives 12.
    return digits > 0 && digits <= 18;
}

}  // namespace

std::string do_count_hint(std::string_view lowered) {
    LineBuffer line;
    line.assign(lowered);
    const auto count = static_cast<int16_t>(leading_integer(line.text));
    // Held in 32 bits because 32768 does not fit in int16_t; any other count below 1 gives one
    // pass.
    const int32_t runs = count >= 1 ? count : count == INT16_MIN ? 32768 : 1;
    const std::string shown = "do count \"" + std::string(lowered) + "\"";
    int64_t written = 0;
    if (!written_number(lowered, written)) {
        // Reached with a number when it has over 18 digits or blanks before it; written is then
        // unusable, so only count is shown.
        if (starts_with_number(lowered)) {
            return shown + " is read in 16 bits as " + std::to_string(count) + ": the body runs " +
                   passes(runs);
        }
        return shown + " has no number: it counts 0, and the body runs once";
    }
    if (written == runs && runs > 1) return {};  // 32768 wraps, and still runs 32768 times
    // 65539 wraps to 3 and runs 3 times; 40000 wraps to -25536 and runs once.
    if (written != count) {
        return shown + " is read in 16 bits as " + std::to_string(count) + ": the body runs " +
               passes(runs);
    }
    // Here written equals count, so this is a plain 0 or negative number.
    if (count < 1) return shown + " is less than 1: the body still runs once";
    return {};
}

bool starts_with_number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    // One sign at most, directly before the digit: "+-5" and "- 5" both give false.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

bool has_capitals(std::string_view text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
}
