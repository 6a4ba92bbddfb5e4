// variable blocks and userinput: the two commands that write variable files.
#include "store/variable_commands.h"

#include "core/interpreter.h"
#include "core/text.h"
#include "platform/keyboard.h"
#include "store/variable_store.h"

Next run_variable(Interpreter& in) {
    in.run_flags.variables_used = 1;
    if (!in.script.require_line(in.cmd_line, trim_lower, "VARIABLE NAME not found!\n")) {
        return Next::abort;
    }
    // The first value line is taken whatever it holds, even "endvariable" or a blank line.
    in.script.read_trimmed(in.arg_line);
    if (in.script.failed()) return in.script.fail("VARIABLE DATA error!\n");
    // The earlier value stays until close(): a block cut off by the end of the script
    // leaves it in place.
    ValueWriter writer = in.values.create_value(variable_file_name(in.cmd_line.view()));
    if (!writer.created()) return Next::abort;
    for (;;) {
        writer.write_line(in.arg_line.view());
        if (!writer.created()) return Next::abort;
        in.script.read_trimmed(in.arg_line);
        if (in.script.failed()) {
            if (!writer.abandon()) return Next::abort;
            return in.script.fail("ENDVARIABLE command not found!\n");
        }
        if (in.arg_line == "endvariable") return writer.close() ? Next::loop_head : Next::abort;
    }
}

Next run_userinput(Interpreter& in) {
    if (!in.script.require_line(in.cmd_line, trim, "USERINPUT VARIABLE NAME not found!\n")) {
        return Next::abort;
    }
    char typed[keyboard_line_limit + 1];
    keyboard_read_line(typed, sizeof typed);
    in.arg_line.assign(typed);
    ValueWriter writer = in.values.create_value(variable_file_name(in.cmd_line.view()));
    writer.write_line(in.arg_line.view());
    return writer.close() ? Next::loop_head : Next::abort;
}
