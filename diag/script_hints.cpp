// ScriptHints: each hint at the line it concerns, from the lines the walk takes.
#include "diag/script_hints.h"

#include "core/commands.h"
#include "core/language_rules.h"
#include "core/text.h"
#include "diag/line_hints.h"
#include "diag/value_hints.h"
#include "flow/condition.h"
#include "platform/files.h"
#include "store/variable_store.h"

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The keywords of more than one syllable, which a blank may split.
constexpr std::string_view one_word_keywords[] = {
    keyword::beginprogram,  keyword::endprogram,   keyword::exitprogram, keyword::enddisplay,
    keyword::endcommentary, keyword::endvariable,  keyword::endif,       keyword::doend,
    keyword::userinput,     keyword::viewvariable, keyword::showreturns, keyword::newscreen,
    keyword::commentary,    keyword::display,      keyword::variable,
};

// The line that closes the block comes from the command's own rule, so the hint and the rule
// cannot drift apart.
std::string_view block_end(Part part) { return rule_of(part).end_line; }

// Any part other than display or comment text is named variable, so this holds only for the three
// block parts that take passes in.
std::string_view block_name(Part part) {
    return part == Part::display_text   ? keyword::display
           : part == Part::comment_text ? "comment"
                                        : keyword::variable;
}

}  // namespace

// The word must be followed by a blank or tab: "variable x" matches variable, while "variable"
// alone and "variables" do not.
bool begins_with_word(std::string_view line, std::string_view word) {
    return line.size() > word.size() && line.substr(0, word.size()) == word &&
           (line[word.size()] == ' ' || line[word.size()] == '\t');
}

// Gives the keyword that the line spells once its blanks and tabs are removed, as "end display"
// spells enddisplay. A line without a blank gives an empty answer, so a keyword written correctly
// is not reported as split.
std::string_view split_keyword(std::string_view lowered) {
    // A keyword is at most 13 letters; two or three blanks may split it.
    constexpr size_t longest = 16;
    // The length test also guards the array below: at most 16 characters get past it, so joined
    // cannot overflow.
    if (lowered.size() > longest || lowered.find_first_of(" \t") == std::string_view::npos) {
        return {};
    }
    char joined[longest];
    size_t n = 0;
    for (char c : lowered) {
        if (c != ' ' && c != '\t') joined[n++] = c;
    }
    for (std::string_view k : one_word_keywords) {
        // joined has no terminating zero, so its length must go with it.
        if (std::string_view(joined, n) == k) return k;
    }
    return {};
}

void ScriptHints::take(const WalkRead& r, const WalkState& s, bool reached, Findings& findings) {
    if (r.new_command) {
        if (reached) take_after_program(r, s, findings);
        take_command(r, s, reached, findings);
        // The first endif after an if ends its body, whether a run reads it or only the skip.
        if (r.lowered == rule_of(Part::skipped).end_line) {
            in_body_ = false;
        } else if (reached) {
            take_loop_command(r, s);
        }
        return;
    }
    if (!reached || r.blank) {
        if (reached && r.part == Part::selector_name) take_parameter(r, s, findings);
        return;
    }
    switch (r.part) {
        case Part::preamble:
            if (split_keyword(r.lowered.view()) == keyword::beginprogram) {
                findings.add(
                    r.line, Code::beginprogram_in_two_words,
                    quoted(r.lowered.view()) + " is not beginprogram: the keyword is one word");
            }
            break;
        case Part::display_text:
        case Part::comment_text:
        case Part::variable_value:
            if (!r.ends_block && split_keyword(r.lowered.view()) == block_end(r.part)) {
                findings.add(r.line, Code::capitalised_end,
                             quoted(r.text.view()) + " does not end the " +
                                 std::string(block_name(r.part)) + " block of line " +
                                 std::to_string(s.command_line) + ": " +
                                 std::string(block_end(r.part)) + " is one word");
            }
            break;
        case Part::do_count:
            if (std::string hint = do_count_hint(r.lowered.view()); !hint.empty()) {
                findings.add(r.line, Code::do_count_shown, hint);
            }
            break;
        case Part::variable_first:
            if (r.text == keyword::endvariable) {
                findings.add(r.line, Code::endvariable_first,
                             "endvariable right after the name is the variable's first value: "
                             "the block runs on to the next endvariable");
            }
            break;
        case Part::variable_name:
        case Part::input_name:
            if (std::string file = take_name(r, variable_extension, findings, false);
                r.part == Part::input_name && !inputs_.empty() && inputs_.back().file.empty()) {
                inputs_.back().file = std::move(file);
            }
            break;
        case Part::pager_name:
            take_name(r, command_ == keyword::showreturns ? return_extension : variable_extension,
                      findings);
            break;
        case Part::first_kind:
        case Part::first_name:
        case Part::comparison:
        case Part::second_kind:
        case Part::second_name:
            take_condition(r, findings);
            break;
        case Part::parameter_count:
        case Part::parameter:
            take_parameter(r, s, findings);
            break;
        default:
            break;
    }
    if (s.expect == Part::command && s.command == Command::system && !command_taken_) {
        program_line_ = r.line;
        program_command_ = s.command_line;
    }
}

// A text line right after the parameters a # line's count gives: it does nothing as a command,
// and was likely meant as one more parameter.
void ScriptHints::take_after_program(const WalkRead& r, const WalkState& s, Findings& findings) {
    const int64_t after = program_line_;
    program_line_ = 0;
    if (after == 0 || r.line != after + 1 || s.command != Command::none) return;
    if (r.lowered == rule_of(Part::skipped).end_line) return;
    findings.add(r.line, Code::parameter_past_count,
                 quoted(r.lowered.view()) + " is no parameter of the # line of line " +
                     std::to_string(program_command_) +
                     ": its count line gives " + std::to_string(announced_) +
                     ", so this line runs as a command, which does nothing");
}

// The commands that may leave a loop or change what its conditions read end the watch: a
// jump, a loop, a variable block, a program, the end. What an if's body holds runs only when
// its condition holds.
void ScriptHints::take_loop_command(const WalkRead& r, const WalkState& s) {
    switch (s.command) {
        case Command::none:
        case Command::label:
        case Command::commentary:
        case Command::display:
        case Command::newscreen:
        case Command::pager:
        case Command::go_to:  // a jump is taken with its target, in take_jump
            return;
        case Command::userinput:
            if (!in_body_) inputs_.push_back({r.line, {}});
            return;
        case Command::if_condition:
            return;
        default:
            if (in_body_) return;
            barrier_line_ = r.line;
            inputs_.clear();
            conditions_.clear();
            return;
    }
}

void ScriptHints::take_jump(int64_t goto_line, int64_t target_line, Findings& findings) {
    if (in_body_) return;
    const int64_t from = target_line;
    bool stuck = from > barrier_line_ && from < goto_line && !conditions_.empty();
    int64_t input_line = 0;
    std::set<std::string> typed;
    for (const Input& in : inputs_) {
        if (in.line < from) continue;
        if (input_line == 0) input_line = in.line;
        typed.insert(in.file);
    }
    stuck = stuck && input_line != 0;
    for (const Condition& c : conditions_) {
        if (c.line >= from && (c.file.empty() || typed.count(c.file) == 0)) stuck = false;
    }
    if (stuck) {
        findings.add(goto_line, Code::input_loop,
                     "this goto goes back to line " + std::to_string(from) +
                         ", and no condition of the loop holds for an empty answer: once "
                         "input ends, the userinput of line " + std::to_string(input_line) +
                         " reads one each time, and the run goes round for ever");
    }
    barrier_line_ = goto_line;
    inputs_.clear();
    conditions_.clear();
}

// Every label line counts, reached or not: a goto's search finds the first.
void ScriptHints::take_command(const WalkRead& r, const WalkState& s, bool reached,
                               Findings& findings) {
    command_ = std::string(r.lowered.view());
    if (s.command == Command::label) {
        auto [first, added] = labels_.emplace(command_, r.line);
        if (!added && reached) {
            findings.add(r.line, Code::duplicate_label,
                         "label " + quoted(command_) + " is also line " +
                             std::to_string(first->second) + ": every goto to it reaches line " +
                             std::to_string(first->second));
        }
    }
    if (!reached) return;
    if (s.command == Command::system) {
        std::string found;
        if (find_case_path(script_.folder, command_, found) &&
            !file_runnable(script_.folder, found)) {
            findings.add(r.line, Code::no_run_bit,
                         "program file " + quoted(command_) +
                             " has no run bit: the run cannot start it (chmod +x " + found + ")");
        }
    } else if (s.command == Command::none) {
        std::string_view keyword = split_keyword(command_);
        if (!keyword.empty() && near_keyword(command_).empty() &&
            keyword_with_text(command_).empty()) {
            findings.add(r.line, Code::near_miss,
                         quoted(command_) + " does nothing: did you mean " + std::string(keyword) +
                             "? The keyword is one word");
        }
    }
}

// The five lines of an if: the two operands' names, and the literals against the comparison.
void ScriptHints::take_condition(const WalkRead& r, Findings& findings) {
    Operand& operand = r.part == Part::first_kind || r.part == Part::first_name ? first_ : second_;
    switch (r.part) {
        case Part::first_kind:
        case Part::second_kind:
            operand = Operand{operand_kind(r.lowered.view()) == OperandKind::value,
                              std::string(operand_kind(r.lowered.view()) == OperandKind::return_file
                                              ? return_extension
                                              : variable_extension),
                              {},
                              {},
                              0,
                              0};
            return;
        case Part::comparison:
            comparison_ = std::string(r.lowered.view());
            return;
        default:
            break;
    }
    if (operand.literal) {
        operand.text = std::string(r.text.view());
        // Blanks on both sides look meant, as a margin; a blank after alone is easy to miss.
        if (r.trailing_blank && r.raw_length > 0 && !is_blank(r.raw_first)) {
            findings.add(r.line, Code::literal_trailing_blanks,
                         "value " + quoted(operand.text) +
                             " has blanks after it on its line, which the run drops: it is "
                             "compared without them");
        }
    } else {
        operand.file = take_name(r, operand.extension, findings);
    }
    operand.line = r.line;
    operand.start = r.start;
    if (r.part != Part::second_name) return;
    if (!in_body_) {
        // Equals of a variable and a literal: no empty value equals a literal, never empty.
        const bool plain = comparison_type(comparison_) == ComparisonType::equals &&
                           first_.literal != second_.literal;
        const Operand& name = first_.literal ? second_ : first_;
        conditions_.push_back({first_.line, plain && name.extension == variable_extension
                                                ? name.file
                                                : std::string()});
        in_body_ = true;
    }
    const ComparisonType type = comparison_type(comparison_);
    const bool numeric = is_numeric(type);
    for (const Operand* o : {&first_, &second_}) {
        if (!o->literal) continue;
        LineBuffer lowered;
        lowered.assign_lowered(o->text);
        if (numeric && !starts_with_number(lowered.view())) {
            findings.add(o->line, Code::literal_without_digits,
                         "value " + quoted(lowered.view()) +
                             " counts as 0 in a numeric comparison: " + comparison_ +
                             " compares the numbers at the start of each line");
        } else if (!numeric && first_.literal != second_.literal && has_capitals(o->text)) {
            findings.add(o->line, Code::capitalised_literal,
                         "value " + quoted(o->text) + " is compared as " + quoted(lowered.view()) +
                             ": a literal is lowered, what a file holds is compared as it is, "
                             "so a typed " +
                             o->text + " does not equal it",
                         {}, {{"Write " + std::string(lowered.view()) + " in lower case", true,
                               o->line, o->start, o->text, {std::string(lowered.view())}}});
        }
    }
}

// A file the script reads that nothing can make: no variable block or userinput names it, no
// program could write it, and it is not in the folder.
void ScriptHints::take_made(const WalkRead& r, const std::string& file, Findings& findings) {
    if (use_ == nullptr || use_->starts_programs()) return;
    if (file == first_literal_file || file == second_literal_file) return;
    const bool variable = file.size() >= variable_extension.size() &&
                          file.compare(file.size() - variable_extension.size(),
                                       variable_extension.size(), variable_extension) == 0;
    if (variable && use_->written(file)) return;
    if (!unmade_.insert(file).second) return;
    std::string found;  // found as a run looks it up: a program may write it in capitals
    if (file_present(script_.folder, file) ||
        find_case_path(script_.folder, file, found)) {
        return;
    }
    findings.add(r.line, Code::value_never_made,
                 "nothing makes " + file + ": " +
                     (variable ? "no variable block or userinput of the script writes it"
                               : "only a program writes a return file") +
                     ", the script has no # line, and its folder has no such file");
}

// The lines after a # line: a command line counted as a parameter, an operand written on one
// line, a blank name after a selector.
void ScriptHints::take_parameter(const WalkRead& r, const WalkState& s, Findings& findings) {
    if (r.part == Part::parameter_count) {
        LineBuffer count = r.lowered;
        announced_ = static_cast<int16_t>(leading_integer(count.text));
        command_taken_ = false;
        return;
    }
    if (r.part == Part::selector_name) {
        if (!r.blank) {
            take_name(r, s.selector_variable ? variable_extension : return_extension, findings);
            return;
        }
        const std::string_view selector =
            s.selector_variable ? keyword::variable : keyword::return_file;
        const std::string_view file = s.selector_variable ? variable_extension : return_extension;
        findings.add(r.line, Code::blank_selector_name,
                     "the blank line after " + quoted(selector) +
                         " is the name: the run looks up the file " + quoted(file));
        return;
    }
    if (selector_of(r.lowered.view()) != Selector::none) return;
    const int index = announced_ - s.parameters_left;
    const std::string what = quoted(r.lowered.view()) + " is parameter " + std::to_string(index) +
                             " of the # line of line " + std::to_string(s.command_line);
    if (command_of(r.lowered.view()) != Command::none) {
        command_taken_ = true;  // the lines after it are likely that command's own
        findings.add(r.line, Code::command_as_parameter,
                     what + ", not a command: the count line asks for " +
                         std::to_string(announced_) + " parameters");
    } else if (begins_with_word(r.lowered.view(), keyword::variable) ||
               begins_with_word(r.lowered.view(), keyword::return_file)) {
        findings.add(r.line, Code::operand_on_one_line,
                     what +
                         " as written: for a file's first line, the name goes on the line "
                         "after variable or return");
    }
}

// A name of a value file: another name with the same first 8 characters is the same file.
std::string ScriptHints::take_name(const WalkRead& r, std::string_view extension,
                                   Findings& findings, bool read) {
    std::string name(r.lowered.view());
    if (name.empty()) return name;
    std::string file = extension == variable_extension ? variable_file_name(name, names_)
                                                       : return_file_name(name, names_);
    if (read) take_made(r, file, findings);
    auto [first, added] = files_.emplace(file, std::make_pair(name, r.line));
    if (added || first->second.first == name) return file;
    findings.add(r.line, Code::names_one_file,
                 "names " + quoted(name) + " and " + quoted(first->second.first) + " (line " +
                     std::to_string(first->second.second) + ") are one file, " + file +
                     ": only the first 8 characters of a name count");
    return file;
}
