// Interpreter: start-up, the main loop with its fixed chain of command tests, and the end of a run.
#include "core/interpreter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/script_lookup.h"
#include "core/text.h"
#include "core/text_commands.h"
#include "flow/condition.h"
#include "flow/goto.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/output.h"
#include "store/pager.h"
#include "store/variable_commands.h"

constexpr char banner[] = "T.A.L.V.E.R.O.  Script interpreter, POSIX edition\n\n";

Next Interpreter::start_up() {
    if (!options.no_clear) console_clear();
    ScriptFile file = locate_script(options.script_arg);
    script_name = file.shown;
    if (options.trace) tracer.open(file.path, script_name);
    output_write(banner);
    output_write("Interpreting ");
    output_write(script_name);
    output_write("...\n\n\n");
    run_flags = RunFlags{};
    loops.depth = 0;
    values.reset();
    if (options.keep_files) run_flags.keep_files = 1;

    script.open(file.path.c_str());
    if (script.failed()) return fatal_exit("File access error.  Check spelling.\n");

    script.read_line(cmd_line);
    for (;;) {
        trim_lower(cmd_line.text);
        if (cmd_line == "beginprogram") break;
        script.read_line(cmd_line);
        if (script.failed()) return fatal_exit("BEGINPROGRAM not found!\n");
    }
    program_start = script.tell();
    return Next::loop_head;
}

// One turn of the main loop: the chain of tests, in its fixed order. A handler that goes on
// to the next test leaves its keyword in cmd_line, which no later test matches.
Next Interpreter::turn() {
    if (options.trace) tracer.turn(script);
    if (!script.require_line(cmd_line, trim_lower, "ENDPROGRAM command not found!\n")) {
        return Next::abort;
    }
    Next next = Next::next_test;
    if (cmd_line == "commentary" && (next = run_commentary(*this)) != Next::next_test) return next;
    if (cmd_line.last() == ':') return Next::loop_head;
    if (cmd_line == "goto") return run_goto(*this);
    if (cmd_line == "do") return run_do(*this);
    if (cmd_line == "display" && (next = run_display(*this)) != Next::next_test) return next;
    if (cmd_line == "doend" && (next = run_doend(*this)) != Next::next_test) return next;
    if (cmd_line == "if" && (next = run_if(*this)) != Next::next_test) return next;
    if (cmd_line == "variable") return run_variable(*this);
    if (cmd_line == "userinput") return run_userinput(*this);
    if (cmd_line == "newscreen" && (next = run_newscreen(*this)) != Next::next_test) return next;
    if (cmd_line == "viewvariable" || cmd_line == "showreturns") return run_pager(*this);
    if (cmd_line.first() == '#') return run_system_command(*this);
    if (cmd_line == "exitprogram" || cmd_line == "endprogram") return Next::end_run;
    return script.failed() ? Next::end_run : Next::loop_head;
}

Next Interpreter::end_of_run() {
    script.close();
    if (run_flags.keep_files) return Next::end_run;
    if (run_flags.variables_used || run_flags.commands_used) {
        output_write("\n\nDeleting any .VAR/.RET files...\n");
    }
    output_flush();
    if (output_error() != 0) return Next::end_run;  // a failed run deletes nothing
    if (run_flags.variables_used) delete_files_with_extension(".var");
    if (run_flags.commands_used) delete_files_with_extension(".ret");
    return Next::end_run;
}

// A write to standard output that failed is a failed run, reported where it can still be seen.
static int report_output_error() {
    std::fprintf(stderr, "talvero: error writing standard output: %s\n",
                 std::strerror(output_error()));
    return 1;
}

int Interpreter::run(const RunOptions& run_options) {
    options = run_options;
    Next next = start_up();
    while (next == Next::loop_head && output_error() == 0) next = turn();
    if (next == Next::end_run && output_error() == 0) next = end_of_run();
    if (options.trace) tracer.close();
    output_flush();
    values.reset();  // what the run learnt of the directory goes with it
    if (output_error() != 0) return report_output_error();
    return next == Next::abort ? 1 : 0;
}
