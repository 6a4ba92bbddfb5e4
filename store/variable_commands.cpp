// variable blocks and userinput: the two commands that write variable files.
#include "store/variable_commands.h"

#include "core/text.h"
#include "platform/keyboard.h"

// Completes the value: the command is done, or ends the run when it could not be written.
static Next finish(RunState& run, ValueWriter& writer) {
    return writer.close() ? Next::loop_head : run.fail(writer.failure());
}

// A literal's scratch file is written before a value of that name replaces it: a value cut
// off, or one that cannot be written, leaves it as the literal left it. False when it could
// not be written, with the run failed.
static bool settle_before_writing(RunState& run, VariableStore& values,
                                  const std::string& file_name) {
    if (!VariableStore::is_literal_file(file_name)) return true;
    const std::string failure = values.settle_literals();
    if (failure.empty()) return true;
    run.fail(failure);
    return false;
}

Next run_variable(RunState& run, VariableStore& values) {
    run.flags.variables_used = true;
    CommandLines lines(run, Command::variable);
    if (!lines.read(run.cmd_line)) return Next::abort;  // the name
    // The first value line is taken whatever it holds, even "endvariable" or a blank line.
    if (!lines.read(run.arg_line)) return Next::abort;
    const std::string file_name = variable_file_name(run.cmd_line.view(), run.names());
    if (!settle_before_writing(run, values, file_name)) return Next::abort;
    // The earlier value stays until close(): a block cut off by the end of the script
    // leaves it in place.
    ValueWriter writer = values.create_value(file_name);
    if (!writer.created()) return run.fail(writer.failure());
    for (;;) {
        writer.write_line(run.arg_line.view());
        if (!writer.created()) return run.fail(writer.failure());
        if (!lines.read(run.arg_line)) {
            // A file that cannot be created is told before the end of the script.
            return writer.abandon() ? Next::abort : run.fail(writer.failure());
        }
        if (lines.ended()) return finish(run, writer);
    }
}

Next run_userinput(RunState& run, VariableStore& values) {
    if (!CommandLines(run, Command::userinput).read(run.cmd_line)) return Next::abort;
    if (!run.out->flush()) return Next::output_failed;  // nothing is read for a run that failed
    // A user at the keyboard may look at the literals' files.
    if (std::string failure = values.settle_literals(); !failure.empty()) return run.fail(failure);
    char typed[keyboard_line_limit + 1];
    keyboard_read_line(*run.out, run.platform->keyboard(), typed, sizeof typed);
    run.arg_line.assign(typed);
    ValueWriter writer = values.create_value(variable_file_name(run.cmd_line.view(), run.names()));
    writer.write_line(run.arg_line.view());
    return finish(run, writer);
}
