// Text commands: display shows its lines, commentary passes over them, newscreen clears the screen.
#include "core/text_commands.h"

#include "core/interpreter.h"
#include "platform/console.h"
#include "platform/output.h"

Next run_display(Interpreter& in) {
    for (;;) {
        in.script.read_trimmed(in.arg_line);
        if (in.script.failed()) return fatal_exit("ENDDISPLAY command not found!\n");
        if (in.arg_line == "enddisplay") return Next::next_test;
        output_line(in.arg_line.view());
    }
}

Next run_commentary(Interpreter& in) {
    for (;;) {
        in.script.read_lowered(in.arg_line);
        if (in.script.failed()) return fatal_exit("ENDCOMMENTARY not found!\n");
        if (in.arg_line == "endcommentary") return Next::next_test;
    }
}

Next run_newscreen(Interpreter& in) {
    if (!in.options.no_clear) console_clear();
    return Next::next_test;
}
