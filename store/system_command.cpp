// System command lines: the program named by the # line, started without a shell, waited for.
#include "store/system_command.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/language_rules.h"
#include "core/text.h"
#include "platform/process.h"

namespace {

// Slot 0 is the program-name position and stays empty; slots 1 to 7 hold the parameters.
// A slot holds a whole line, so a long parameter reaches the program uncut.
struct ParameterTable {
    static constexpr int slot_count = parameter_limit + 1;
    LineBuffer slots[slot_count];
};

// The first line of the value file named after a selector, into arg_line. False, with the
// failure set, when the file cannot be read.
bool take_value(RunState& run, VariableStore& values, bool variable) {
    LineBuffer name_line;  // the name stays for the message
    run.script.read_lowered(name_line);
    std::string_view name = name_line.view();
    const std::string file = variable ? variable_file_name(name, run.names())
                                      : return_file_name(name, run.names());
    VariableStore::FirstLine got = values.read_first_line(file, run.arg_line);
    if (got) return true;
    if (!got.failure.empty()) {
        run.fail(got.failure);
    } else {
        run.fail(variable ? message::no_parameter_variable : message::no_parameter_return, name);
    }
    return false;
}

// The parameter lines into the table, blank ones passed over. False, with the failure set,
// when one cannot be had.
bool take_parameters(RunState& run, VariableStore& values, int count, ParameterTable& table) {
    int i = 1;
    while (i <= count) {
        run.script.read_lowered(run.arg_line);
        const Selector selector = selector_of(run.arg_line.view());
        const bool variable = selector == Selector::variable;
        const bool from_file = selector != Selector::none;
        if (from_file && !take_value(run, values, variable)) return false;
        if (run.script.failed()) {
            run.script_ends(Part::parameter);
            return false;
        }
        // A blank parameter line is skipped; an empty value from a file keeps its place.
        if (run.arg_line.empty() && !from_file) continue;
        table.slots[i].assign(run.arg_line.view());
        ++i;
    }
    return true;
}

// A program ended by a signal or an exception is told of on standard error, as shells do; the
// run goes on.
void report_abnormal_end(const char* program, const ProcessEnd& end) {
    char how[64];
    std::fprintf(stderr, "talvero: %s %s\n", program, process_abnormal_end(end, how));
}

// Why the program did not start, for standard error beside the language's own message; for a
// program missing here but beside the script, where it is.
void note_start_failure(RunState& run, const ProcessEnd& end) {
    const char* path = run.cmd_line.text;
    bool not_found = false;
    std::string reason = process_start_failure(run.folder, path, end, not_found);
    if (reason.empty()) return;
    const std::string& script = run.options.script_arg;
    const size_t slash = script.find_last_of("/\\");
    std::string beside;
    if (not_found && slash != std::string::npos &&
        process_find(run.folder, (script.substr(0, slash + 1) + path).c_str(), beside)) {
        reason += " (there is " + beside + ", beside the script)";
    }
    run.failure_note = "talvero: " + std::string(path) + ": " + reason + "\n";
}

}  // namespace

Next run_system_command(RunState& run, VariableStore& values) {
    run.flags.commands_used = true;
    if (!CommandLines(run, Command::system).read(run.arg_line)) return Next::abort;
    const int16_t count = announced_parameters(run.arg_line.text);
    // Refused before any parameter line is read: the table has no slot for an eighth.
    if (too_many_parameters(count)) return run.fail(message::too_many_parameters);
    // The literals' files as they stand, for the parameters read from files and the program.
    if (std::string failure = values.settle_literals(); !failure.empty()) return run.fail(failure);
    ParameterTable table;
    if (!take_parameters(run, values, count, table)) return Next::abort;

    // The program sees its path as its name, then parameters 1 to count.
    const char* argv[ParameterTable::slot_count + 1] = {run.cmd_line.text};
    for (int k = 1; k <= count; ++k) argv[k] = table.slots[k].text;
    // What the script showed comes before what the program shows; a failed run starts nothing.
    if (!run.out->flush()) return Next::output_failed;
    ProcessEnd end = process_run(run.folder, run.cmd_line.text, argv);
    if (!end.started) {
        note_start_failure(run, end);
        return run.fail(message::no_program, run.cmd_line.view());
    }
    if (end.abnormal) report_abnormal_end(run.cmd_line.text, end);
    return Next::loop_head;
}
