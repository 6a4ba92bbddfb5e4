// if: compares two operand files and skips to the first endif when the comparison fails.
#pragma once

#include "core/fatal.h"

class Interpreter;

Next run_if(Interpreter& in);
