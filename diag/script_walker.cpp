// ScriptWalker: each command's own lines taken as that command takes them, with line numbers.
#include "diag/script_walker.h"

#include <cstring>

#include "core/text.h"
#include "store/system_command.h"

Command command_of(const LineBuffer& lowered) {
    if (lowered == "commentary") return Command::commentary;
    if (lowered.last() == ':') return Command::label;
    if (lowered == "goto") return Command::go_to;
    if (lowered == "do") return Command::do_loop;
    if (lowered == "display") return Command::display;
    if (lowered == "doend") return Command::doend;
    if (lowered == "if") return Command::if_condition;
    if (lowered == "variable") return Command::variable;
    if (lowered == "userinput") return Command::userinput;
    if (lowered == "newscreen") return Command::newscreen;
    if (lowered == "viewvariable" || lowered == "showreturns") return Command::pager;
    if (lowered.first() == '#') return Command::system;
    if (lowered == "exitprogram" || lowered == "endprogram") return Command::end;
    return Command::none;
}

bool OpenLoops::holds(int64_t do_line) const {
    int n = depth < tracked ? depth : tracked;
    for (int i = 0; i < n; ++i) {
        if (lines[i] == do_line) return true;
    }
    return false;
}

bool ScriptWalker::open(const char* path) {
    path_ = path;
    reader_.open(path);
    state_ = WalkState{};
    program_start_ = -1;
    return !reader_.failed() && lines_.open(path);
}

void ScriptWalker::restart(int64_t pos, const WalkState& state) {
    if (reader_.failed()) reader_.open(path_.c_str());  // a reader at the end stays there
    reader_.seek(static_cast<ScriptPos>(pos));
    state_ = state;
}

bool ScriptWalker::next(WalkRead& read) {
    reader_.read_line(read.text);
    if (reader_.failed()) return false;
    read.raw_length = static_cast<int>(std::strlen(read.text.text));
    trim(read.text.text);
    read.lowered = read.text;
    trim_lower(read.lowered.text);
    read.blank = read.text.empty();
    read.line = lines_.line_of_read_ending(reader_.tell());
    read.continues = read.line == state_.previous_line;
    read.first_continuation = read.continues && !state_.previous_continued;
    state_.previous_line = read.line;
    state_.previous_continued = read.continues;
    read.part = state_.expect;
    read.new_command = false;
    read.ends_block = false;
    read.enclosing_if = 0;
    read.unreached = state_.unreached;
    read.opens_skip = false;
    read.ends_skip_of = 0;
    // A failed condition skips every line up to the first one that reads endif, whatever
    // command it belongs to.
    if (state_.skip_open && read.lowered == "endif") {
        state_.skip_open = false;
        read.ends_skip_of = state_.skip_if_line;
    }
    take(read);
    return true;
}

// Where a command that takes a non-blank line goes once it has one.
static void after_required(WalkState& state, const WalkRead& read, Part next) {
    if (!read.blank) state.expect = next;
}

void ScriptWalker::take(WalkRead& read) {
    WalkState& s = state_;
    switch (s.expect) {
        case Part::preamble:
            if (read.lowered == "beginprogram") {
                s.expect = Part::command;
                s.start_line = read.line;
                program_start_ = reader_.tell();
            }
            break;
        case Part::command:
            if (!read.blank) take_command(read);
            break;
        case Part::display_text:
            read.ends_block = read.text == "enddisplay";
            if (read.ends_block) s.expect = Part::command;
            break;
        case Part::comment_text:
            read.ends_block = read.lowered == "endcommentary";
            if (read.ends_block) s.expect = Part::command;
            break;
        case Part::variable_value:
            read.ends_block = read.text == "endvariable";
            if (read.ends_block) s.expect = Part::command;
            break;
        case Part::goto_target:
            if (!read.blank) s.unreached = true;
            after_required(s, read, Part::command);
            break;
        case Part::do_count:
        case Part::input_name:
        case Part::pager_name:
            after_required(s, read, Part::command);
            break;
        case Part::variable_name:
            after_required(s, read, Part::variable_first);
            break;
        case Part::variable_first:
            s.expect = Part::variable_value;
            break;
        case Part::first_kind:
        case Part::first_name:
        case Part::comparison:
        case Part::second_kind:
        case Part::second_name:
            if (!read.blank) take_operand(read);
            break;
        case Part::skipped:
            if (read.lowered == "endif") s.expect = Part::command;
            break;
        case Part::parameter_count:
        case Part::parameter:
        case Part::selector_name:
            take_parameter(read);
            break;
    }
}

void ScriptWalker::take_command(WalkRead& read) {
    WalkState& s = state_;
    read.new_command = true;
    s.any_command = true;
    s.command = command_of(read.lowered);
    s.command_line = read.line;
    if (s.unreached && (s.command == Command::label || read.lowered == "endif")) {
        s.unreached = read.unreached = false;
    }
    // A line that does nothing, or that no run reaches, leaves the last command as it was.
    if (!s.unreached && s.command != Command::none) {
        s.ended = s.command == Command::end || s.command == Command::go_to;
    }
    if (s.command == Command::end) s.unreached = true;
    switch (s.command) {
        case Command::commentary:
            s.expect = Part::comment_text;
            break;
        case Command::go_to:
            s.expect = Part::goto_target;
            break;
        case Command::display:
            s.expect = Part::display_text;
            break;
        case Command::variable:
            s.expect = Part::variable_name;
            break;
        case Command::userinput:
            s.expect = Part::input_name;
            break;
        case Command::pager:
            s.expect = Part::pager_name;
            break;
        case Command::system:
            s.expect = Part::parameter_count;
            break;
        case Command::do_loop:
            s.expect = Part::do_count;
            if (s.loops.depth < OpenLoops::tracked) s.loops.lines[s.loops.depth] = read.line;
            ++s.loops.depth;
            break;
        case Command::doend:
            if (s.loops.depth > 0) --s.loops.depth;
            break;
        case Command::if_condition:
            if (s.skip_open) read.enclosing_if = s.skip_if_line;
            s.expect = Part::first_kind;
            break;
        default:
            break;
    }
}

// Whether a condition of two literals holds: each literal is its file's one line.
static bool literals_hold(const LineBuffer& first, const LineBuffer& comparison,
                          const LineBuffer& second) {
    int32_t a = leading_integer(first.text);
    int32_t b = leading_integer(second.text);
    if (comparison == "is more than") return a > b;
    if (comparison == "is less than") return a < b;
    bool same = first.view() == second.view();
    return comparison == "does not equal" ? !same : same;
}

// The five lines of an if. A condition that may fail opens the skip that its failure makes;
// one of two literals is settled here, and one that never holds is walked as that skip.
void ScriptWalker::take_operand(WalkRead& read) {
    WalkState& s = state_;
    switch (s.expect) {
        case Part::first_kind:
            s.first_literal = read.lowered == "value";
            s.expect = Part::first_name;
            break;
        case Part::first_name:
            s.literal = read.lowered;
            s.expect = Part::comparison;
            break;
        case Part::comparison:
            s.comparison = read.lowered;
            s.expect = Part::second_kind;
            break;
        case Part::second_kind:
            s.constant = s.first_literal && read.lowered == "value";
            s.expect = Part::second_name;
            break;
        default: {  // the second name, the last line of the command
            bool never_holds = s.constant && !literals_hold(s.literal, s.comparison, read.lowered);
            s.expect = never_holds ? Part::skipped : Part::command;
            if (!s.constant) {
                s.skip_open = read.opens_skip = true;
                s.skip_if_line = s.command_line;
            }
            break;
        }
    }
}

// The parameter lines of a system command line: blank ones are not counted, and a selector
// takes the line after it, blank or not, as its name.
void ScriptWalker::take_parameter(WalkRead& read) {
    WalkState& s = state_;
    if (s.expect == Part::parameter_count) {
        if (read.blank) return;
        s.parameters_left = static_cast<int16_t>(leading_integer(read.lowered.text));
        s.too_many_parameters = s.parameters_left > ParameterTable::parameter_limit;
    } else if (s.expect == Part::selector_name) {
        --s.parameters_left;
    } else if (read.lowered == "variable" || read.lowered == "return") {
        s.selector_variable = read.lowered == "variable";
        s.expect = Part::selector_name;
        return;
    } else if (!read.blank) {
        --s.parameters_left;
    }
    s.expect = s.parameters_left > 0 ? Part::parameter : Part::command;
}

std::string cut_off_message(const WalkState& s) {
    switch (s.expect) {
        case Part::preamble:
            return "BEGINPROGRAM not found!";
        case Part::command:
            return "";
        case Part::display_text:
            return "ENDDISPLAY command not found!";
        case Part::comment_text:
            return "ENDCOMMENTARY not found!";
        case Part::goto_target:
            return "GOTO LABEL not found!";
        case Part::do_count:
            return "DO TIMES # not found";
        case Part::first_kind:
        case Part::second_kind:
            return "VARIABLE/RETURN/VALUE command not found!";
        case Part::first_name:
        case Part::second_name:
            return "VARIABLE/RETURN NAME/VALUE not found!";
        case Part::comparison:
            return "COMPARISON TYPE not found!";
        case Part::variable_name:
            return "VARIABLE NAME not found!";
        case Part::variable_first:
            return "VARIABLE DATA error!";
        case Part::variable_value:
            return "ENDVARIABLE command not found!";
        case Part::input_name:
            return "USERINPUT VARIABLE NAME not found!";
        case Part::pager_name:
            return "VARIABLE/RETURN NAME not found!";
        case Part::parameter_count:
            return "#SYSTEM COMMAND PARAMETERS not found!";
        case Part::parameter:
            return s.too_many_parameters ? "" : "TOO MANY #SYSTEM COMMAND PARAMETERS!";
        case Part::skipped:
            return "ENDIF not found!";
        case Part::selector_name:
            if (s.too_many_parameters) return "";
            return s.selector_variable ? "ERROR ACCESSING VARIABLE \".var\"! "
                                       : "ERROR ACCESSING RETURN FILE \".ret\"! ";
    }
    return "";
}
