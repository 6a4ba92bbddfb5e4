// goto: no label table; every jump searches the script again from the program start.
#include "flow/goto.h"

#include "core/interpreter.h"

Next run_goto(Interpreter&) { return Next::loop_head; }
