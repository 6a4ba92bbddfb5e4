// viewvariable and showreturns: a value file shown 24 lines a page, with a prompt between pages.
#include "store/pager.h"

#include <cstdint>
#include <string>

#include "core/text.h"
#include "platform/keyboard.h"

// Shows the file from its first line, until its end or until the answer at a prompt is X;
// false when standard output failed before a prompt, whose answer is then never read.
static bool show_pages(RunState& run, ScriptReader& file, LineBuffer& line) {
    Output& out = *run.out;
    file.read_line(line);
    int16_t page_lines = 0;
    while (!file.failed()) {
        out.line(line.view());
        ++page_lines;
        // The next line is read before the prompt, so a full last page still ends with one.
        file.read_line(line);
        if (page_lines == page_length) {
            out.write(shown::page_prompt);
            if (!out.flush()) return false;
            char answer = '\n';
            keyboard_read_char(out, run.platform->keyboard(),
                               answer);  // at the end of the input the paging goes on
            if (answer == 'X' || answer == 'x') return true;
            page_lines = 0;
        }
    }
    return true;
}

Next run_pager(RunState& run, VariableStore& values) {
    const bool returns = run.cmd_line == keyword::showreturns;
    if (!CommandLines(run, Command::pager).read(run.cmd_line)) return Next::abort;
    const std::string_view name = run.cmd_line.view();
    std::string file_name = returns ? return_file_name(name, run.names())
                                    : variable_file_name(name, run.names());
    // The literals' files as they stand, for the file shown and for a user at its prompts.
    if (std::string failure = values.settle_literals(); !failure.empty()) return run.fail(failure);
    // A reader of its own: the script's stream and position stay as they are.
    ScriptReader file;
    values.open_value(file, file_name, ValueReading::across_waits);
    if (file.read_error()) return run.fail(file.read_error_message());
    if (file.failed()) {
        return run.fail(returns ? message::no_pager_return : message::no_pager_variable, file_name);
    }
    if (!show_pages(run, file, run.arg_line)) return Next::output_failed;
    if (file.read_error()) return run.fail(file.read_error_message());
    file.close();
    return Next::loop_head;
}
