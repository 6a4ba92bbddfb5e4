// if: compares two operand files and skips to the first endif when the comparison fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/run_state.h"
#include "store/variable_store.h"

// What an operand's name line names; any kind line but "return" and "value" is a variable.
enum class OperandKind { variable, return_file, value };

// Only the three exact phrases select their type; any other comparison line is equals.
enum class ComparisonType { equals, does_not_equal, is_more_than, is_less_than };

OperandKind operand_kind(std::string_view lowered);
ComparisonType comparison_type(std::string_view lowered);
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

Next run_if(RunState& run, VariableStore& values);
