// The language's rules of an if's lines and of a system command's parameters, for the run and
// the checker alike: what an operand kind line, a comparison line and a parameter line mean.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/commands.h"
#include "core/text.h"

// What an operand's name line names; any kind line but "return" and "value" is a variable.
enum class OperandKind { variable, return_file, value };

// Only the three exact phrases select their type; any other comparison line is equals.
enum class ComparisonType { equals, does_not_equal, is_more_than, is_less_than };

inline OperandKind operand_kind(std::string_view lowered) {
    if (lowered == keyword::return_file) return OperandKind::return_file;
    if (lowered == keyword::value) return OperandKind::value;
    return OperandKind::variable;
}

inline ComparisonType comparison_type(std::string_view lowered) {
    if (lowered == keyword::does_not_equal) return ComparisonType::does_not_equal;
    if (lowered == keyword::is_more_than) return ComparisonType::is_more_than;
    if (lowered == keyword::is_less_than) return ComparisonType::is_less_than;
    return ComparisonType::equals;
}

inline bool is_numeric(ComparisonType type) {
    return type == ComparisonType::is_more_than || type == ComparisonType::is_less_than;
}

// The comparison rule: numbers for the numeric types, else whether the contents are the same.
inline bool comparison_holds(ComparisonType type, int32_t first, int32_t second) {
    return type == ComparisonType::is_more_than ? first > second : first < second;
}
inline bool comparison_holds(ComparisonType type, bool same_contents) {
    return type == ComparisonType::equals ? same_contents : !same_contents;
}

// The parameter rule: the count line gives the number its text starts with, and more than
// the limit is refused before any parameter line is read. After the count, a blank line is no
// parameter; "variable" or "return" is a selector: the line after it names the file whose first
// line is the parameter.
inline int16_t announced_parameters(const char* lowered_count_line) {
    return static_cast<int16_t>(leading_integer(lowered_count_line));
}
inline bool too_many_parameters(int16_t announced) { return announced > parameter_limit; }

enum class Selector { none, variable, return_file };

inline Selector selector_of(std::string_view lowered) {
    if (lowered == keyword::variable) return Selector::variable;
    if (lowered == keyword::return_file) return Selector::return_file;
    return Selector::none;
}
