// System command lines: the program named by the # line, started without a shell, waited for.
#include "store/system_command.h"

#include "core/interpreter.h"

Next run_system_command(Interpreter& in) {
    in.run_flags.commands_used = 1;
    return Next::loop_head;
}
