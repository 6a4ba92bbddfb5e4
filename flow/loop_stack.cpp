// Counted loops: do saves the position of its body, doend seeks back while passes remain.
#include "flow/loop_stack.h"

#include "core/interpreter.h"

Next run_do(Interpreter&) { return Next::loop_head; }

Next run_doend(Interpreter&) { return Next::next_test; }
