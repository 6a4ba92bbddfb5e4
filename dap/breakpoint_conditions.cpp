// Breakpoint conditions: the comparison's one-line form, hit counts and logpoint messages.
#include "dap/breakpoint_conditions.h"

#include <array>
#include <charconv>

#include "core/commands.h"
#include "core/language_rules.h"
#include "core/line_buffer.h"
#include "core/text.h"

namespace {

// text trimmed and lowered as the run reads an if's lines.
std::string as_read(std::string_view text) {
    LineBuffer buf;
    buf.assign(text);
    trim_lower(buf.text);
    return std::string(buf.text);
}

// The next blank-delimited word of rest, taken off it.
std::string take_word(std::string_view& rest) {
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
}

bool take_kind(std::string_view& rest, OperandKind& kind) {
    const std::string word = take_word(rest);
    if (word == keyword::variable) {
        kind = OperandKind::variable;
    } else if (word == keyword::return_file) {
        kind = OperandKind::return_file;
    } else if (word == keyword::value) {
        kind = OperandKind::value;
    } else {
        return false;
    }
    return true;
}

constexpr std::string_view form =
    "a condition reads KIND NAME PHRASE KIND REST: KIND is variable, return or value, PHRASE "
    "one of equals, does not equal, is more than, is less than";

}  // namespace

std::optional<ConditionLines> read_condition(std::string_view text, std::string& error) {
    const std::string line = as_read(text);
    std::string_view rest = line;
    ConditionLines c;
    if (!take_kind(rest, c.first_kind)) {
        error = std::string(form);
        return std::nullopt;
    }
    c.first_name = take_word(rest);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    constexpr std::array<std::string_view, 4> phrases = {
        keyword::equals, keyword::does_not_equal, keyword::is_more_than, keyword::is_less_than};
    bool found = false;
    for (std::string_view phrase : phrases) {
        if (rest.substr(0, phrase.size()) == phrase && rest.size() > phrase.size() &&
            is_blank(rest[phrase.size()])) {
            c.type = comparison_type(phrase);
            rest.remove_prefix(phrase.size());
            found = true;
            break;
        }
    }
    if (c.first_name.empty() || !found || !take_kind(rest, c.second_kind)) {
        error = std::string(form);
        return std::nullopt;
    }
    c.second_name = as_read(rest);
    if (c.second_name.empty()) {
        error = "the condition ends before its second operand's name or value";
        return std::nullopt;
    }
    return c;
}

bool HitCount::passes(int64_t hits) const {
    switch (test) {
        case Test::any:
            return true;
        case Test::equal:
            return hits == count;
        case Test::more:
            return hits > count;
        case Test::at_least:
            return hits >= count;
        case Test::less:
            return hits < count;
        case Test::at_most:
            return hits <= count;
        case Test::every:
            return hits % count == 0;
    }
    return true;
}

std::optional<HitCount> read_hit_count(std::string_view text, std::string& error) {
    const std::string line = as_read(text);
    std::string_view rest = line;
    HitCount h;
    struct Operator {
        std::string_view text;
        HitCount::Test test;
    };
    // The longer operators first, so that >= is not read as >.
    constexpr std::array<Operator, 7> operators = {{{">=", HitCount::Test::at_least},
                                                    {"<=", HitCount::Test::at_most},
                                                    {"==", HitCount::Test::equal},
                                                    {"=", HitCount::Test::equal},
                                                    {">", HitCount::Test::more},
                                                    {"<", HitCount::Test::less},
                                                    {"%", HitCount::Test::every}}};
    h.test = HitCount::Test::equal;
    for (const Operator& o : operators) {
        if (rest.substr(0, o.text.size()) == o.text) {
            h.test = o.test;
            rest.remove_prefix(o.text.size());
            break;
        }
    }
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    const auto [end, problem] = std::from_chars(rest.data(), rest.data() + rest.size(), h.count);
    if (problem != std::errc() || end != rest.data() + rest.size() || h.count < 0 ||
        (h.test == HitCount::Test::every && h.count == 0)) {
        error = "a hit count reads N, = N, > N, >= N, < N, <= N or % N, N a whole number "
                "(above 0 after %)";
        return std::nullopt;
    }
    return h;
}

std::string log_text(std::string_view message,
                     const std::function<std::string(const std::string& name)>& first_line) {
    std::string out;
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if ((c == '{' || c == '}') && i + 1 < message.size() && message[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        const size_t close = c == '{' ? message.find('}', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += c;
            continue;
        }
        out += first_line(std::string(message.substr(i + 1, close - i - 1)));
        i = close;
    }
    return out;
}
