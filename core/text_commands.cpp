// Text commands: display shows its lines, commentary passes over them, newscreen clears the screen.
#include "core/text_commands.h"

#include "core/interpreter.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/output.h"

// Each line is trimmed where it lies and goes from there to the output: the bytes that
// read_trimmed would have copied into arg_line first.
Next run_display(Interpreter& in) {
    const auto show = [](std::string_view line) {
        line = trim_view(line);
        if (line == "enddisplay") return false;
        output_line(line);
        return true;
    };
    for (;;) {
        std::string_view line;
        if (!in.script.next_line_after(show, line, in.arg_line)) {
            return in.script.fail("ENDDISPLAY command not found!\n");
        }
        if (show(line)) continue;
        in.arg_line.assign("enddisplay");
        return Next::next_test;
    }
}

// A line of another length cannot be endcommentary in any case, so only one of that length
// is compared, letter case ignored: what lowering it first and comparing would decide. A line
// whose last character, blanks aside, is no y or Y is passed over before it is even trimmed.
constexpr std::string_view end_word = "endcommentary";

Next run_commentary(Interpreter& in) {
    const auto is_end = [](std::string_view line) {
        line = trim_view(line);
        return line.size() == end_word.size() && equals_lowered(line, end_word);
    };
    const auto pass_over = [&is_end](std::string_view line) {
        const size_t n = trimmed_end(line);
        if (n < end_word.size() || (line[n - 1] | 0x20) != 'y') return true;
        return !is_end(line);
    };
    for (;;) {
        std::string_view line;
        if (!in.script.next_line_after(pass_over, line, in.arg_line)) {
            return in.script.fail("ENDCOMMENTARY not found!\n");
        }
        if (is_end(line)) {
            in.arg_line.assign(end_word);
            return Next::next_test;
        }
    }
}

Next run_newscreen(Interpreter& in) {
    if (!in.options.no_clear) console_clear();
    return Next::next_test;
}
