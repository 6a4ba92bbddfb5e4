// ScriptHints: each hint at the line it concerns, from the lines the walk takes.
#include "diag/script_hints.h"

#include "core/commands.h"
#include "core/language_rules.h"
#include "core/text.h"
#include "diag/line_hints.h"
#include "diag/value_hints.h"
#include "flow/condition.h"
#include "platform/files.h"

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The keywords of more than one syllable, which a blank may split.
constexpr std::string_view one_word_keywords[] = {
    keyword::beginprogram,  keyword::endprogram,   keyword::exitprogram, keyword::enddisplay,
    keyword::endcommentary, keyword::endvariable,  keyword::endif,       keyword::doend,
    keyword::userinput,     keyword::viewvariable, keyword::showreturns, keyword::newscreen,
    keyword::commentary,    keyword::display,      keyword::variable,
};

std::string_view block_end(Part part) { return rule_of(part).end_line; }

std::string_view block_name(Part part) {
    return part == Part::display_text   ? keyword::display
           : part == Part::comment_text ? "comment"
                                        : keyword::variable;
}

}  // namespace

bool begins_with_word(std::string_view line, std::string_view word) {
    return line.size() > word.size() && line.substr(0, word.size()) == word &&
           (line[word.size()] == ' ' || line[word.size()] == '\t');
}

std::string_view split_keyword(std::string_view lowered) {
    // A keyword is at most 13 letters; two or three blanks may split it.
    constexpr size_t longest = 16;
    if (lowered.size() > longest || lowered.find_first_of(" \t") == std::string_view::npos) {
        return {};
    }
    char joined[longest];
    size_t n = 0;
    for (char c : lowered) {
        if (c != ' ' && c != '\t') joined[n++] = c;
    }
    for (std::string_view k : one_word_keywords) {
        if (std::string_view(joined, n) == k) return k;
    }
    return {};
}

void ScriptHints::take(const WalkRead& r, const WalkState& s, bool reached, Findings& findings) {
    if (r.new_command) {
        take_command(r, s, reached, findings);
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
            take_name(r, variable_extension, findings);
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
        if (find_case_path(Folder{}, script_.at(command_), found) &&
            !file_runnable(Folder{}, found)) {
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
    } else {
        take_name(r, operand.extension, findings);
    }
    operand.line = r.line;
    if (r.part != Part::second_name) return;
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
                             o->text + " does not equal it");
        }
    }
}

// The lines after a # line: a command line counted as a parameter, an operand written on one
// line, a blank name after a selector.
void ScriptHints::take_parameter(const WalkRead& r, const WalkState& s, Findings& findings) {
    if (r.part == Part::parameter_count) {
        LineBuffer count = r.lowered;
        announced_ = static_cast<int16_t>(leading_integer(count.text));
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
void ScriptHints::take_name(const WalkRead& r, std::string_view extension, Findings& findings) {
    std::string name(r.lowered.view());
    if (name.empty()) return;
    std::string file = name.substr(0, 8) + std::string(extension);
    auto [first, added] = files_.emplace(file, std::make_pair(name, r.line));
    if (added || first->second.first == name) return;
    findings.add(r.line, Code::names_one_file,
                 "names " + quoted(name) + " and " + quoted(first->second.first) + " (line " +
                     std::to_string(first->second.second) + ") are one file, " + file +
                     ": only the first 8 characters of a name count");
}
