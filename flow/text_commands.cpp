// Text commands: display shows its lines, commentary passes over them, newscreen clears the screen.
#include "flow/text_commands.h"

#include "core/text.h"

constexpr std::string_view display_end = rule_of(Part::display_text).end_line;
constexpr std::string_view comment_end = rule_of(Part::comment_text).end_line;

// Each line is trimmed where it lies and goes from there to the output: the bytes that
// read_trimmed would have copied into arg_line first.
Next run_display(RunState& run) {
    Output& out = *run.out;
    const auto show = [&out](std::string_view line) {
        line = trim_view(line);
        if (line == display_end) return false;
        out.line(line);
        return true;
    };
    for (;;) {
        std::string_view line;
        if (!run.script.next_line_after(show, line, run.arg_line)) {
            return run.script_ends(Part::display_text);
        }
        if (!show(line)) return Next::loop_head;
    }
}

// A line of another length cannot be endcommentary in any case, so only one of that length
// is compared, letter case ignored: what lowering it first and comparing would decide. A line
// whose last character, blanks aside, is not the end word's, in either case, is passed over
// before it is even trimmed.
Next run_commentary(RunState& run) {
    const auto is_end = [](std::string_view line) {
        line = trim_view(line);
        return line.size() == comment_end.size() && equals_lowered(line, comment_end);
    };
    const auto pass_over = [&is_end](std::string_view line) {
        const size_t n = trimmed_end(line);
        if (n < comment_end.size() || lower_letter(line[n - 1]) != comment_end.back()) return true;
        return !is_end(line);
    };
    for (;;) {
        std::string_view line;
        if (!run.script.next_line_after(pass_over, line, run.arg_line)) {
            return run.script_ends(Part::comment_text);
        }
        if (is_end(line)) return Next::loop_head;
    }
}

Next run_newscreen(RunState& run) {
    if (!run.options.no_clear) run.out->new_screen();
    return Next::loop_head;
}
