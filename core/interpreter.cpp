// Interpreter: start-up, the main loop with its fixed chain of command tests, and the end of a run.
#include "core/interpreter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/script_lookup.h"
#include "core/text.h"
#include "core/text_commands.h"
#include "flow/condition.h"
#include "flow/goto.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/edition.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "store/pager.h"
#include "store/variable_commands.h"

Next Interpreter::start_up() {
    if (!options.no_clear) console_clear();
    ScriptFile file = locate_script(options.script_arg);
    script_name = file.shown;
    // Trace lines name the file opened, so an editor can jump to FILE:LINE.
    if (options.trace) tracer.open(file.path, file.path);
    output_write("T.A.L.V.E.R.O.  ");
    output_write(edition_notice);
    output_write("\n\n");
    output_write("Interpreting ");
    output_write_as_typed(script_name);
    output_write("...\n\n\n");
    run_flags = RunFlags{};
    loops.depth = 0;
    jumps.clear();
    values.reset();
    turns_taken = 0;
    if (options.keep_files) run_flags.keep_files = 1;

    script.open(file.path.c_str(), script_name);
    if (script.failed()) return fatal_exit("File access error.  Check spelling.\n");

    std::string_view line;
    do {
        if (!script.next_line(line, cmd_line)) return script.fail("BEGINPROGRAM not found!\n");
    } while (!equals_lowered(trim_view(line), "beginprogram"));
    program_start = script.tell();
    return Next::loop_head;
}

// The words of the chain's tests below: a line of another length or first letter matches none.
constexpr std::string_view chain_keywords[] = {
    "commentary",  "goto",        "do",         "display",   "doend",
    "if",          "variable",    "userinput",  "newscreen", "viewvariable",
    "showreturns", "exitprogram", "endprogram",
};

// For each length, the first letters of the chain's words of that length, a bit a letter.
struct KeywordShapes {
    uint32_t letters[13] = {};
};

constexpr KeywordShapes keyword_shapes() {
    KeywordShapes shapes;
    for (std::string_view word : chain_keywords) {
        shapes.letters[word.size()] |= 1u << (word[0] - 'a');
    }
    return shapes;
}

constexpr KeywordShapes shapes = keyword_shapes();

// Exact: a blank line, a label line and a line of no keyword's length and first letter match
// no test but the label's and the last one, which with the reader not failed go back to step 1;
// such lines in the buffer are passed over there, as blank lines are, uncopied and unlowered.
static inline bool is_inert(std::string_view line) {
    const size_t end = trimmed_end(line);
    if (end == 0 || line[end - 1] == ':') return true;
    size_t begin = 0;
    while (is_blank(line[begin])) ++begin;
    const char first = line[begin];
    if (first == '#') return false;
    const size_t length = end - begin;
    if (length >= std::size(shapes.letters)) return true;
    // Or-ing in 0x20 lowers A-Z and brings no other byte into a-z.
    const unsigned letter = static_cast<unsigned char>(first | 0x20) - unsigned{'a'};
    return letter >= 26 || ((shapes.letters[length] >> letter) & 1u) == 0;
}

Interpreter::Taken Interpreter::take_command_line() {
    std::string_view line;
    // A trace shows every non-blank line that the loop reads: with one, only blank lines are
    // passed over.
    const bool trace = options.trace;
    const auto pass_over = [trace](std::string_view l) {
        return trace ? trim_view(l).empty() : is_inert(l);
    };
    do {
        if (!script.next_line_after(pass_over, line, cmd_line)) {
            script.fail("ENDPROGRAM command not found!\n");
            return Taken::missing;
        }
        line = trim_view(line);
    } while (line.empty());
    if (is_inert(line)) return Taken::inert;
    cmd_line.assign_lowered(line);
    return Taken::command;
}

Next Interpreter::forget_script_bytes(Next next) {
    script.drop_buffer();
    jumps.clear();
    return next;
}

// One turn of the main loop: the chain of tests, in its fixed order. A handler that goes on
// to the next test leaves its keyword in cmd_line, which no later test matches.
Next Interpreter::turn() {
    if (options.trace) tracer.turn(script);
    const Taken taken = take_command_line();
    if (taken == Taken::missing) return Next::abort;
    if (taken == Taken::inert) return Next::loop_head;
    Next next = Next::next_test;
    if (cmd_line == "commentary" && (next = run_commentary(*this)) != Next::next_test) return next;
    if (cmd_line.last() == ':') return Next::loop_head;
    if (cmd_line == "goto") return run_goto(*this);
    if (cmd_line == "do") return run_do(*this);
    if (cmd_line == "display" && (next = run_display(*this)) != Next::next_test) return next;
    if (cmd_line == "doend" && (next = run_doend(*this)) != Next::next_test) return next;
    if (cmd_line == "if" && (next = run_if(*this)) != Next::next_test) return next;
    if (cmd_line == "variable") return run_variable(*this);
    if (cmd_line == "userinput") return forget_script_bytes(run_userinput(*this));
    if (cmd_line == "newscreen" && (next = run_newscreen(*this)) != Next::next_test) return next;
    if (cmd_line == "viewvariable" || cmd_line == "showreturns") {
        return forget_script_bytes(run_pager(*this));
    }
    if (cmd_line.first() == '#') return forget_script_bytes(run_system_command(*this));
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
    deleted_files = run_flags.variables_used || run_flags.commands_used;
    if (run_flags.variables_used) delete_files_with_extension(".var");
    if (run_flags.commands_used) delete_files_with_extension(".ret");
    return Next::end_run;
}

int Interpreter::run(const RunOptions& run_options) {
    Platform platform;  // as a fresh process finds it, whatever an earlier run left
    options = run_options;
    deleted_files = false;
    // Before the screen is cleared: a refused code page leaves the terminal as it was.
    if (std::string refused = codepage_start(options.codepage); !refused.empty()) {
        std::fputs(refused.c_str(), stderr);
        return 2;
    }
    Next next = start_up();
    while (next == Next::loop_head && output_error() == 0 && within_turn_limit()) next = turn();
    if (next == Next::end_run && output_error() == 0) next = end_of_run();
    if (options.trace) tracer.close();
    script.close();  // after an error too: a run holds no file once it has returned
    values.reset();  // what the run learnt of the directory goes with it
    return platform.finish(next == Next::abort ? 1 : 0);
}
