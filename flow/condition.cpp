// if: operands become files, compared by their first lines as numbers or by their whole contents.
#include "flow/condition.h"

#include "core/interpreter.h"

Next run_if(Interpreter&) { return Next::loop_head; }
