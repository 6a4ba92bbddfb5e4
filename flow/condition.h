// if: compares two operand files and skips to the first endif when the comparison fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/language_rules.h"
#include "core/run_state.h"
#include "store/variable_store.h"

Next run_if(RunState& run, VariableStore& values);
