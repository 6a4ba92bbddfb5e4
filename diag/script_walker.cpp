// ScriptWalker: each command's own lines taken as that command takes them, with line numbers.
#include "diag/script_walker.h"

#include <cstring>

#include "core/language_rules.h"
#include "core/text.h"
#include "flow/condition.h"
#include "platform/files.h"

bool OpenLoops::holds(int64_t do_line) const {
    int n = depth < tracked ? depth : tracked;
    for (int i = 0; i < n; ++i) {
        if (lines[i] == do_line) return true;
    }
    return false;
}

bool ScriptWalker::open(const Folder& folder, const char* path) {
    return start(ScriptBytes::file(file_open_read(folder, path)), true);
}

bool ScriptWalker::open_text(std::string_view text) { return start(ScriptBytes::text(text), false); }

bool ScriptWalker::open_beside(const ScriptWalker& other) { return start(other.bytes_, false); }

bool ScriptWalker::start(ScriptBytes bytes, bool owned) {
    close();
    bytes_ = bytes;
    owned_ = owned;
    reader_.open_shared(bytes_);
    lines_.open_shared(bytes_);
    state_ = WalkState{};
    program_start_ = -1;
    return bytes_.valid();
}

void ScriptWalker::close() {
    reader_.close();
    lines_.close();
    if (owned_ && bytes_.handle() >= 0) file_close(bytes_.handle());
    bytes_ = ScriptBytes();
    owned_ = false;
}

void ScriptWalker::restart(int64_t pos, const WalkState& state) {
    if (reader_.failed()) reader_.open_shared(bytes_);  // a reader at the end stays there
    reader_.seek(static_cast<ScriptPos>(pos));
    state_ = state;
}

bool ScriptWalker::next(WalkRead& read) {
    read.start = reader_.tell();
    reader_.read_line(read.text);
    if (reader_.failed()) return false;
    read.raw_length = static_cast<int>(std::strlen(read.text.text));
    read.trailing_blank = read.raw_length > 0 && is_blank(read.text.text[read.raw_length - 1]);
    read.raw_first = read.text.text[0];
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
    read.opens_skip = false;
    read.ends_skip_of = 0;
    // A failed condition skips every line up to the first one that reads endif, whatever
    // command it belongs to.
    if (state_.skip_open && read.lowered == rule_of(Part::skipped).end_line) {
        state_.skip_open = false;
        read.ends_skip_of = state_.skip_if_line;
    }
    take(read);
    return true;
}

// The line of a block that may end it: the end line compared as the block's rule reads it.
static bool ends_block(const WalkRead& read, Part part) {
    const PartRule& rule = rule_of(part);
    return (rule.lowered() ? read.lowered : read.text) == rule.end_line;
}

void ScriptWalker::take(WalkRead& read) {
    WalkState& s = state_;
    const Part part = s.expect;
    const PartRule& rule = rule_of(part);
    switch (part) {
        case Part::preamble:
            if (ends_block(read, part)) {
                s.expect = rule.next;
                s.start_line = read.line;
                program_start_ = reader_.tell();
            }
            return;
        case Part::command:
            if (!read.blank) take_command(read);
            return;
        case Part::display_text:
        case Part::comment_text:
        case Part::variable_value:
            read.ends_block = ends_block(read, part);
            if (read.ends_block) s.expect = rule.next;
            return;
        case Part::skipped:
            if (ends_block(read, part)) s.expect = rule.next;
            return;
        case Part::parameter_count:
        case Part::parameter:
        case Part::selector_name:
            take_parameter(read);
            return;
        default:
            break;
    }
    // The lines of a fixed shape: one each, after the blank lines that the handler passes over.
    if (read.blank && rule.skips_blank()) return;
    s.expect = rule.next;
    take_operand(read);
}

void ScriptWalker::take_command(WalkRead& read) {
    WalkState& s = state_;
    read.new_command = true;
    s.any_command = true;
    s.command = command_of(read.lowered.view());
    s.command_line = read.line;
    if (s.command != Command::none) s.expect = rule_of(s.command).first_part;
    switch (s.command) {
        case Command::do_loop:
            if (s.loops.depth < OpenLoops::tracked) s.loops.lines[s.loops.depth] = read.line;
            ++s.loops.depth;
            break;
        case Command::doend:
            if (s.loops.depth > 0) --s.loops.depth;
            break;
        case Command::if_condition:
            if (s.skip_open) read.enclosing_if = s.skip_if_line;
            break;
        default:
            break;
    }
}

// Whether a condition of two literals holds: each literal is its file's one line.
static bool literals_hold(const LineBuffer& first, const LineBuffer& comparison,
                          const LineBuffer& second) {
    const ComparisonType type = comparison_type(comparison.view());
    if (is_numeric(type)) {
        return comparison_holds(type, leading_integer(first.text), leading_integer(second.text));
    }
    return comparison_holds(type, first.view() == second.view());
}

// The five lines of an if. A condition that may fail opens the skip that its failure makes;
// one of two literals is settled here, and one that never holds is walked as that skip.
void ScriptWalker::take_operand(WalkRead& read) {
    WalkState& s = state_;
    switch (read.part) {
        case Part::first_kind:
            s.first_literal = operand_kind(read.lowered.view()) == OperandKind::value;
            break;
        case Part::first_name:
            s.literal = read.lowered;
            break;
        case Part::comparison:
            s.comparison = read.lowered;
            break;
        case Part::second_kind:
            s.constant = s.first_literal && operand_kind(read.lowered.view()) == OperandKind::value;
            break;
        case Part::second_name: {  // the last line of the command
            bool never_holds = s.constant && !literals_hold(s.literal, s.comparison, read.lowered);
            if (never_holds) s.expect = Part::skipped;
            if (!s.constant) {
                s.skip_open = read.opens_skip = true;
                s.skip_if_line = s.command_line;
            }
            break;
        }
        default:
            break;
    }
}

// The parameter lines of a system command line: blank ones are not counted, and a selector
// takes the line after it, blank or not, as its name.
void ScriptWalker::take_parameter(WalkRead& read) {
    WalkState& s = state_;
    if (s.expect == Part::parameter_count) {
        if (read.blank) return;
        s.parameters_left = announced_parameters(read.lowered.text);
        s.too_many_parameters = too_many_parameters(s.parameters_left);
    } else if (s.expect == Part::selector_name) {
        --s.parameters_left;
    } else if (const Selector selector = selector_of(read.lowered.view());
               selector != Selector::none) {
        s.selector_variable = selector == Selector::variable;
        s.expect = Part::selector_name;
        return;
    } else if (!read.blank) {
        --s.parameters_left;
    }
    s.expect = s.parameters_left > 0 ? Part::parameter : Part::command;
}

std::string cut_off_message(const WalkState& s) {
    if (s.expect == Part::command) return "";
    const bool refused_at_once = s.too_many_parameters;
    if (s.expect == Part::selector_name) {
        if (refused_at_once) return "";
        const Enclosed m =
            s.selector_variable ? message::no_parameter_variable : message::no_parameter_return;
        const std::string text = m.around("");  // the name line is missing
        return std::string(without_newline(text));
    }
    if (s.expect == Part::parameter && refused_at_once) return "";
    return std::string(without_newline(cut_off(s.expect)));
}
