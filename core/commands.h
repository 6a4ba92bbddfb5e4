// The language table: the keywords, the chain of the main loop's tests, each command's lines,
// the limits and every message, written once for the run, the checker, the trace and the hints.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/text.h"

// The limits of the language.
inline constexpr int loop_limit = 20;       // do loops open at once
inline constexpr int parameter_limit = 7;   // parameters of one system command line
inline constexpr int16_t page_length = 24;  // lines of a value file shown before the pager's prompt

namespace keyword {
inline constexpr std::string_view beginprogram = "beginprogram";
inline constexpr std::string_view commentary = "commentary";
inline constexpr std::string_view endcommentary = "endcommentary";
inline constexpr std::string_view go_to = "goto";
inline constexpr std::string_view do_loop = "do";
inline constexpr std::string_view doend = "doend";
inline constexpr std::string_view display = "display";
inline constexpr std::string_view enddisplay = "enddisplay";
inline constexpr std::string_view if_condition = "if";
inline constexpr std::string_view endif = "endif";
inline constexpr std::string_view equals =
    "equals";  // no keyword: any other comparison line means it
inline constexpr std::string_view does_not_equal = "does not equal";
inline constexpr std::string_view is_more_than = "is more than";
inline constexpr std::string_view is_less_than = "is less than";
inline constexpr std::string_view variable = "variable";
inline constexpr std::string_view endvariable = "endvariable";
inline constexpr std::string_view return_file = "return";
inline constexpr std::string_view value = "value";
inline constexpr std::string_view userinput = "userinput";
inline constexpr std::string_view newscreen = "newscreen";
inline constexpr std::string_view viewvariable = "viewvariable";
inline constexpr std::string_view showreturns = "showreturns";
inline constexpr std::string_view exitprogram = "exitprogram";
inline constexpr std::string_view endprogram = "endprogram";
inline constexpr char label_mark = ':';   // the last character of a label line
inline constexpr char system_mark = '#';  // the first character of a system command line
}  // namespace keyword

// A message made of a fixed text, a name and a closing text.
struct Enclosed {
    std::string_view before;
    std::string_view after;
    std::string around(std::string_view name) const {
        return std::string(before).append(name).append(after);
    }
};

namespace message {
inline constexpr std::string_view file_access = "File access error.  Check spelling.\n";
inline constexpr std::string_view no_beginprogram = "BEGINPROGRAM not found!\n";
inline constexpr std::string_view no_endprogram = "ENDPROGRAM command not found!\n";
inline constexpr std::string_view no_enddisplay = "ENDDISPLAY command not found!\n";
inline constexpr std::string_view no_endcommentary = "ENDCOMMENTARY not found!\n";
inline constexpr std::string_view no_goto_label = "GOTO LABEL not found!\n";
inline constexpr Enclosed label_not_found = {"LABEL \"", "\" not found!\n"};
inline constexpr Enclosed label_unreadable = {"LABEL \"", "\" NOT FOUND!\n"};
inline constexpr std::string_view no_do_times = "DO TIMES # not found\n";
inline constexpr std::string_view too_many_loops = "TOO MANY NESTED DO LOOPS!\n";
inline constexpr std::string_view no_operand_kind = "VARIABLE/RETURN/VALUE command not found!\n";
inline constexpr std::string_view no_operand_name = "VARIABLE/RETURN NAME/VALUE not found!\n";
inline constexpr std::string_view no_comparison = "COMPARISON TYPE not found!\n";
inline constexpr Enclosed no_first_operand = {"Variable/return file ", " not found!\n"};
inline constexpr Enclosed no_second_operand = {"Variable file ", " not found!\n"};
inline constexpr std::string_view no_endif = "ENDIF not found!\n";
inline constexpr std::string_view no_variable_name = "VARIABLE NAME not found!\n";
inline constexpr std::string_view no_variable_data = "VARIABLE DATA error!\n";
inline constexpr std::string_view no_endvariable = "ENDVARIABLE command not found!\n";
inline constexpr Enclosed write_error = {"ERROR WRITING VARIABLE FILE \"", "\"!\n"};
inline constexpr std::string_view no_input_name = "USERINPUT VARIABLE NAME not found!\n";
inline constexpr std::string_view no_pager_name = "VARIABLE/RETURN NAME not found!\n";
inline constexpr Enclosed no_pager_variable = {"Variable file \"", "\" not found!\n"};
inline constexpr Enclosed no_pager_return = {"Return file \"", "\" not found!\n"};
inline constexpr std::string_view no_parameter_count = "#SYSTEM COMMAND PARAMETERS not found!\n";
inline constexpr std::string_view too_many_parameters = "TOO MANY #SYSTEM COMMAND PARAMETERS!\n";
inline constexpr Enclosed no_parameter_variable = {"ERROR ACCESSING VARIABLE \"", ".var\"! \n"};
inline constexpr Enclosed no_parameter_return = {"ERROR ACCESSING RETURN FILE \"", ".ret\"! \n"};
inline constexpr Enclosed no_program = {"****ERROR ACCESSING SYSTEM COMMAND \"", "\"****\n"};
inline constexpr Enclosed script_unreadable = {"ERROR READING SCRIPT FILE \"", "\"!\n"};
inline constexpr Enclosed value_unreadable = {"ERROR READING VARIABLE FILE \"", "\"!\n"};
}  // namespace message

// What the run shows besides its messages.
namespace shown {
// The banner: the product, the platform's edition notice (platform/edition.h), an empty line.
inline constexpr std::string_view product = "T.A.L.V.E.R.O.  ";
inline constexpr std::string_view after_banner = "\n\n";
inline constexpr std::string_view interpreting = "Interpreting ";
inline constexpr std::string_view after_name = "...\n\n\n";
inline constexpr std::string_view deleting = "\n\nDeleting any .VAR/.RET files...\n";
inline constexpr std::string_view page_prompt = "Press RETURN to continue or enter X to stop.";
}  // namespace shown

// The value files: the extensions and the temporary files of an if's two literals.
inline constexpr std::string_view variable_extension = ".var";
inline constexpr std::string_view return_extension = ".ret";
inline constexpr const char* first_literal_file = "v0000001.var";
inline constexpr const char* second_literal_file = "v0000002.var";

// The message as a finding shows it: without its line break.
constexpr std::string_view without_newline(std::string_view message) {
    return message.empty() || message.back() != '\n' ? message
                                                     : message.substr(0, message.size() - 1);
}

// A line of the script as the run takes it: a command line or one of a command's own lines.
enum class Part : uint8_t {
    preamble,  // before beginprogram, the line beginprogram included
    command,   // a command line, or a blank line between commands
    display_text,
    comment_text,
    goto_target,
    do_count,
    first_kind,
    first_name,
    comparison,
    second_kind,
    second_name,
    variable_name,
    variable_first,
    variable_value,
    input_name,
    pager_name,
    parameter_count,
    parameter,
    selector_name,
    skipped,  // the lines a failed condition skips, up to endif
};

// How a part's line is read: lowered (trim_lower) or trimmed with its letter case kept;
// whether blank lines before it are passed over (require_line); the line that ends a block of
// such lines; the message of a run whose script ends before it; the part of the line after it
// (Part::command once the command is complete).
enum class Read : uint8_t { lowered, trimmed };
enum class Blank : uint8_t { passed_over, taken };

struct PartRule {
    Part part;
    Read read;
    Blank blank;
    std::string_view end_line;
    std::string_view cut_off;
    Part next;
    bool lowered() const { return read == Read::lowered; }
    bool skips_blank() const { return blank == Blank::passed_over; }
};

// One row a part, in the order of Part.
// clang-format off
inline constexpr PartRule part_rules[] = {
    {Part::preamble, Read::lowered, Blank::taken, keyword::beginprogram,
     message::no_beginprogram, Part::command},
    {Part::command, Read::lowered, Blank::passed_over, {}, message::no_endprogram, Part::command},
    {Part::display_text, Read::trimmed, Blank::taken, keyword::enddisplay,
     message::no_enddisplay, Part::command},
    {Part::comment_text, Read::lowered, Blank::taken, keyword::endcommentary,
     message::no_endcommentary, Part::command},
    {Part::goto_target, Read::lowered, Blank::passed_over, {}, message::no_goto_label,
     Part::command},
    {Part::do_count, Read::lowered, Blank::passed_over, {}, message::no_do_times, Part::command},
    {Part::first_kind, Read::lowered, Blank::passed_over, {}, message::no_operand_kind,
     Part::first_name},
    {Part::first_name, Read::lowered, Blank::passed_over, {}, message::no_operand_name,
     Part::comparison},
    {Part::comparison, Read::lowered, Blank::passed_over, {}, message::no_comparison,
     Part::second_kind},
    {Part::second_kind, Read::lowered, Blank::passed_over, {}, message::no_operand_kind,
     Part::second_name},
    {Part::second_name, Read::lowered, Blank::passed_over, {}, message::no_operand_name,
     Part::command},
    {Part::variable_name, Read::lowered, Blank::passed_over, {}, message::no_variable_name,
     Part::variable_first},
    {Part::variable_first, Read::trimmed, Blank::taken, {}, message::no_variable_data,
     Part::variable_value},
    {Part::variable_value, Read::trimmed, Blank::taken, keyword::endvariable,
     message::no_endvariable, Part::command},
    {Part::input_name, Read::trimmed, Blank::passed_over, {}, message::no_input_name,
     Part::command},
    {Part::pager_name, Read::lowered, Blank::passed_over, {}, message::no_pager_name,
     Part::command},
    {Part::parameter_count, Read::lowered, Blank::passed_over, {}, message::no_parameter_count,
     Part::parameter},
    // A blank parameter line is read and not counted; a selector's name is taken blank or not.
    {Part::parameter, Read::lowered, Blank::taken, {}, message::too_many_parameters,
     Part::parameter},
    {Part::selector_name, Read::lowered, Blank::taken, {}, {}, Part::parameter},
    {Part::skipped, Read::lowered, Blank::taken, keyword::endif, message::no_endif,
     Part::command},
};
// clang-format on

constexpr const PartRule& rule_of(Part part) { return part_rules[static_cast<size_t>(part)]; }
constexpr std::string_view cut_off(Part part) { return rule_of(part).cut_off; }

// The command a command line starts, in the order of the main loop's tests.
enum class Command : uint8_t {
    none,  // matches no test: the line does nothing
    commentary,
    label,
    go_to,
    do_loop,
    display,
    doend,
    if_condition,
    variable,
    userinput,
    newscreen,
    pager,
    system,
    end,  // endprogram or exitprogram
};

struct CommandRule {
    Command command;
    std::string_view keyword;  // the whole normalised line; empty for a mark
    std::string_view also;     // a second keyword of the same command
    Part first_part;           // the command's first own line; Part::command for none
    std::string_view summary;
};

// The main loop's chain of tests, in its order. One row a command, one field a column.
// clang-format off
inline constexpr CommandRule chain[] = {
    {Command::commentary, keyword::commentary, {}, Part::comment_text,
     "a comment block: the lines up to endcommentary are passed over"},
    {Command::label, {}, {}, Part::command,
     "a label line (its last character is a colon): a goto target, nothing to do"},
    {Command::go_to, keyword::go_to, {}, Part::goto_target,
     "jumps to the first line after beginprogram equal to the next line"},
    {Command::do_loop, keyword::do_loop, {}, Part::do_count,
     "runs the lines up to doend as many times as the next line says"},
    {Command::display, keyword::display, {}, Part::display_text,
     "shows the lines up to enddisplay"},
    {Command::doend, keyword::doend, {}, Part::command,
     "ends a pass of the innermost do loop: back to its start while passes remain"},
    {Command::if_condition, keyword::if_condition, {}, Part::first_kind,
     "compares two operands; when that fails, skips to the first endif"},
    {Command::variable, keyword::variable, {}, Part::variable_name,
     "writes the lines up to endvariable to the variable named on the next line"},
    {Command::userinput, keyword::userinput, {}, Part::input_name,
     "writes a line typed on the keyboard to the variable named on the next line"},
    {Command::newscreen, keyword::newscreen, {}, Part::command,
     "clears the screen"},
    {Command::pager, keyword::viewvariable, keyword::showreturns, Part::pager_name,
     "shows a variable (or a return file) page by page"},
    {Command::system, {}, {}, Part::parameter_count,
     "a system command line: starts the program after the # with the parameters below it"},
    {Command::end, keyword::exitprogram, keyword::endprogram, Part::command,
     "ends the run"},
};
// clang-format on

constexpr const CommandRule& rule_of(Command command) {
    return chain[static_cast<size_t>(command) - 1];
}

// The command of a lowered, trimmed command line. The two marks are tested first: no keyword
// ends in a colon or begins with "#", and a label line comes before a system command line.
inline Command command_of(std::string_view line) {
    if (line.empty()) return Command::none;
    if (line.back() == keyword::label_mark) return Command::label;
    if (line.front() == keyword::system_mark) return Command::system;
    for (const CommandRule& rule : chain) {
        if (line == rule.keyword || line == rule.also) return rule.command;
    }
    return Command::none;
}

constexpr size_t longest_keyword() {
    size_t longest = 0;
    for (const CommandRule& rule : chain) {
        longest = std::max({longest, rule.keyword.size(), rule.also.size()});
    }
    return longest;
}

// For each length, the first letters of the chain's keywords of that length, a bit a letter:
// a line of another length or first letter is no keyword.
struct KeywordShapes {
    uint32_t letters[longest_keyword() + 1] = {};
};

constexpr KeywordShapes keyword_shapes() {
    KeywordShapes shapes;
    for (const CommandRule& rule : chain) {
        for (std::string_view word : {rule.keyword, rule.also}) {
            if (!word.empty()) shapes.letters[word.size()] |= 1u << (word[0] - 'a');
        }
    }
    return shapes;
}

inline constexpr KeywordShapes keyword_shapes_of_chain = keyword_shapes();

// Exact: a blank line, a label line and a line of no keyword's length and first letter match
// no test but the label's, and so go back to the loop head; the main loop passes over such
// lines in the reader's buffer, as it passes over blank lines, uncopied and unlowered.
inline bool is_inert(std::string_view line) {
    const size_t end = trimmed_end(line);
    if (end == 0 || line[end - 1] == keyword::label_mark) return true;
    size_t begin = 0;
    while (is_blank(line[begin])) ++begin;
    const char first = line[begin];
    if (first == keyword::system_mark) return false;
    const size_t length = end - begin;
    const auto& letters = keyword_shapes_of_chain.letters;
    if (length >= std::size(letters)) return true;
    const unsigned letter = static_cast<unsigned char>(lower_letter(first)) - unsigned{'a'};
    return letter >= 26 || ((letters[length] >> letter) & 1u) == 0;
}

constexpr bool chain_in_command_order() {
    for (size_t i = 0; i < std::size(chain); ++i) {
        if (static_cast<size_t>(chain[i].command) != i + 1) return false;
    }
    return true;
}
static_assert(chain_in_command_order(), "rule_of(Command) indexes the chain by the command");

// What command_of and the shapes take for granted: a keyword begins with a letter a-z, and
// neither mark, so the marks can be tested before the keywords.
constexpr bool keywords_apart_from_marks() {
    for (const CommandRule& rule : chain) {
        for (std::string_view word : {rule.keyword, rule.also}) {
            if (word.empty()) continue;
            if (word.front() < 'a' || word.front() > 'z') return false;
            if (word.back() == keyword::label_mark) return false;
        }
    }
    return true;
}
static_assert(keywords_apart_from_marks());

constexpr bool parts_in_order() {
    for (size_t i = 0; i < std::size(part_rules); ++i) {
        if (static_cast<size_t>(part_rules[i].part) != i) return false;
    }
    return std::size(part_rules) == static_cast<size_t>(Part::skipped) + 1;
}
static_assert(parts_in_order(), "rule_of(Part) indexes the part rules by the part");
