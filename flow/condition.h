// if: compares two operand files and skips to the first endif when the comparison fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/language_rules.h"
#include "core/run_state.h"
#include "store/variable_store.h"

Next run_if(RunState& run, VariableStore& values);

// An if's five lines as the run reads them (lowered and trimmed), for a condition judged
// outside the script (a debugger's breakpoint).
struct ConditionLines {
    OperandKind first_kind = OperandKind::variable;
    std::string first_name;
    ComparisonType type = ComparisonType::equals;
    OperandKind second_kind = OperandKind::variable;
    std::string second_name;
};
struct JudgedCondition {
    bool holds = false;
    std::string failure;  // the message an if would end the run with; empty when judged
};
// Judges the condition by the run's rule, a literal read from memory: no file is written.
JudgedCondition judge_condition(VariableStore& values, const ConditionLines& condition);
