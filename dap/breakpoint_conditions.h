// Breakpoint conditions, hit counts and logpoints: what a client writes, read and judged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "flow/condition.h"

// A condition in one line of the language's comparison: KIND NAME PHRASE KIND REST, each
// part read as an if's line is (trimmed, A-Z lowered). KIND is variable, return or value;
// PHRASE one of the comparison phrases; REST runs to the end of the line, so a value
// literal may hold blanks. Nothing when the text is not of that form; error says why.
std::optional<ConditionLines> read_condition(std::string_view text, std::string& error);

// A hit count: N (the Nth hit only), = N, == N, > N, >= N, < N, <= N, or % N (every Nth).
struct HitCount {
    enum class Test { any, equal, more, at_least, less, at_most, every };
    Test test = Test::any;
    int64_t count = 0;
    bool passes(int64_t hits) const;
};
std::optional<HitCount> read_hit_count(std::string_view text, std::string& error);

// A logpoint's message: {NAME} is replaced by what first_line gives for NAME (the first line
// of its value file); {{ and }} stand for a brace.
std::string log_text(std::string_view message,
                     const std::function<std::string(const std::string& name)>& first_line);

// A line breakpoint as placed, with what decides whether a hit stops the run.
struct LineBreakpoint {
    int64_t line = 0;
    std::optional<ConditionLines> condition;
    HitCount hit_count;
    std::string log_message;  // empty: a stop; else a logpoint, which never stops
    int64_t hits = 0;         // hits whose condition held
    bool told_unjudged = false;
};
