// if: compares two operand files and skips to the first endif when the comparison fails.
#pragma once

#include "core/fatal.h"

class Interpreter;

// What an operand's name line names; any kind line but "return" and "value" is a variable.
enum class OperandKind { variable, return_file, value };

// Only the three exact phrases select their type; any other comparison line is equals.
enum class ComparisonType { equals, does_not_equal, is_more_than, is_less_than };

Next run_if(Interpreter& in);
