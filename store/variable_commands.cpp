// variable blocks and userinput: the two commands that write variable files.
#include "store/variable_commands.h"

#include "core/interpreter.h"

Next run_variable(Interpreter& in) {
    in.run_flags.variables_used = 1;
    return Next::loop_head;
}

Next run_userinput(Interpreter&) { return Next::loop_head; }
