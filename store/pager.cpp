// viewvariable and showreturns: a value file shown 24 lines a page, with a prompt between pages.
#include "store/pager.h"

#include <cstdint>
#include <string>

#include "core/interpreter.h"
#include "core/text.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "store/variable_store.h"

constexpr int16_t page_length = 24;

Next run_pager(Interpreter& in) {
    const bool returns = in.cmd_line == "showreturns";
    if (!in.script.require_line(in.cmd_line, trim_lower, "VARIABLE/RETURN NAME not found!\n")) {
        return Next::abort;
    }
    std::string file_name =
        returns ? return_file_name(in.cmd_line.view()) : variable_file_name(in.cmd_line.view());
    // A reader of its own: the script's stream and position stay as they are.
    ScriptReader file;
    in.values.open_value(file, file_name);
    if (file.failed()) {
        return fatal_exit(
            {returns ? "Return file \"" : "Variable file \"", file_name, "\" not found!\n"});
    }
    file.read_line(in.arg_line);
    int16_t page_lines = 0;
    while (!file.failed()) {
        output_line(in.arg_line.view());
        ++page_lines;
        // The next line is read before the prompt, so a full last page still ends with one.
        file.read_line(in.arg_line);
        if (page_lines == page_length) {
            output_write("Press RETURN to continue or enter X to stop.");
            char answer = '\n';
            keyboard_read_char(answer);  // at the end of the input the paging goes on
            if (answer == 'X' || answer == 'x') break;
            page_lines = 0;
        }
    }
    if (file.read_error()) return file.report_read_error();
    file.close();
    return Next::loop_head;
}
