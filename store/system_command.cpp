// System command lines: the program named by the # line, started without a shell, waited for.
#include "store/system_command.h"

#include <cstdint>
#include <cstdio>

#include "core/interpreter.h"
#include "core/text.h"
#include "platform/process.h"
#include "store/variable_store.h"

// The first line of the value file named after a selector, into arg_line; the name stays in
// param_line for the message. False after fatal_exit, like require_line.
static bool take_value(Interpreter& in, bool variable) {
    in.script.read_lowered(in.param_line);
    std::string_view name = in.param_line.view();
    const std::string file = variable ? variable_file_name(name) : return_file_name(name);
    const VariableStore::FirstLine got = in.values.read_first_line(file, in.arg_line);
    if (got || got.unreadable) return static_cast<bool>(got);
    if (variable) {
        fatal_exit({"ERROR ACCESSING VARIABLE \"", name, ".var\"! \n"});
    } else {
        fatal_exit({"ERROR ACCESSING RETURN FILE \"", name, ".ret\"! \n"});
    }
    return false;
}

// A program ended by a signal or an exception is told of on standard error, as shells do; the
// run goes on.
static void report_abnormal_end(const char* program, const ProcessEnd& end) {
    char how[64];
    std::fprintf(stderr, "talvero: %s %s\n", program, process_abnormal_end(end, how));
}

Next run_system_command(Interpreter& in) {
    in.run_flags.commands_used = 1;
    ParameterTable& table = in.parameters;
    table.clear();
    if (!in.script.require_line(in.arg_line, trim_lower,
                                "#SYSTEM COMMAND PARAMETERS not found!\n")) {
        return Next::abort;
    }
    const int16_t count = static_cast<int16_t>(leading_integer(in.arg_line.text));
    // Refused before any parameter line is read: the table has no slot for an eighth.
    if (count > ParameterTable::parameter_limit) {
        return fatal_exit("TOO MANY #SYSTEM COMMAND PARAMETERS!\n");
    }

    int i = 1;
    while (i <= count) {
        in.script.read_lowered(in.arg_line);
        const bool variable = in.arg_line == "variable";
        const bool from_file = variable || in.arg_line == "return";
        if (from_file && !take_value(in, variable)) return Next::abort;
        if (in.script.failed()) return in.script.fail("TOO MANY #SYSTEM COMMAND PARAMETERS!\n");
        // A blank parameter line is skipped; an empty value from a file keeps its place.
        if (in.arg_line.empty() && !from_file) continue;
        table.slots[i].assign(in.arg_line.view());
        ++i;
    }

    // The program sees its path as its name, then parameters 1 to count.
    const char* argv[ParameterTable::slot_count + 1] = {in.cmd_line.text};
    for (int k = 1; k <= count; ++k) argv[k] = table.slots[k].text;
    ProcessEnd end = process_run(in.cmd_line.text, argv);
    if (!end.started) {
        return fatal_exit(
            {"****ERROR ACCESSING SYSTEM COMMAND \"", in.cmd_line.view(), "\"****\n"});
    }
    if (end.abnormal) report_abnormal_end(in.cmd_line.text, end);
    return Next::loop_head;
}
