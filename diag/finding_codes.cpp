// Finding codes: the catalogue of codes with their titles, and the code of each cut-off.
#include "diag/finding_codes.h"

#include <iterator>

namespace {

// clang-format off
constexpr FindingKind kinds[] = {
    {"TVR101", Code::no_beginprogram, "no beginprogram line"},
    {"TVR102", Code::no_endprogram, "the end of the script is reached"},
    {"TVR103", Code::no_enddisplay, "a display block cut off"},
    {"TVR104", Code::no_endcommentary, "a comment block cut off"},
    {"TVR105", Code::no_input_name, "userinput cut off"},
    {"TVR106", Code::no_variable_name, "a variable block cut off before its name"},
    {"TVR107", Code::no_variable_data, "a variable block cut off before its value"},
    {"TVR108", Code::no_endvariable, "a variable block cut off"},
    {"TVR109", Code::no_operand_kind, "an if cut off before a kind"},
    {"TVR110", Code::no_operand_name, "an if cut off before an operand"},
    {"TVR111", Code::no_comparison, "an if cut off before its comparison"},
    {"TVR112", Code::no_endif, "a skip with no endif"},
    {"TVR113", Code::no_goto_label, "goto cut off"},
    {"TVR114", Code::label_not_found, "a goto target not found"},
    {"TVR115", Code::no_do_times, "do cut off"},
    {"TVR116", Code::too_many_loops, "more than 20 loops open"},
    {"TVR117", Code::no_pager_name, "a pager cut off"},
    {"TVR118", Code::no_parameter_count, "a # line cut off"},
    {"TVR119", Code::too_many_parameters, "too many parameters"},
    {"TVR120", Code::no_selector_name, "a # line cut off after a selector"},
    {"TVR199", Code::other_error, "another error"},
    {"TVR201", Code::capitalised_end, "a capitalised end line"},
    {"TVR202", Code::comparison_means_equals, "a comparison that is none of the four"},
    {"TVR203", Code::kind_means_variable, "an operand kind that is none of the three"},
    {"TVR204", Code::if_in_skip, "an if inside another's skip"},
    {"TVR205", Code::if_without_endif, "an if with no endif"},
    {"TVR206", Code::endif_in_block, "an endif inside a block"},
    {"TVR207", Code::near_miss, "a near miss of a keyword"},
    {"TVR208", Code::keyword_with_more, "a keyword with more on its line"},
    {"TVR209", Code::goto_into_block, "a goto into a block"},
    {"TVR210", Code::goto_leaves_loop, "a goto out of a loop"},
    {"TVR211", Code::long_line, "a long line"},
    {"TVR212", Code::no_end_keyword, "no end keyword"},
    {"TVR213", Code::hidden_byte, "a hidden byte"},
    {"TVR214", Code::program_not_found, "a program not found"},
    {"TVR215", Code::dos_code_page, "a DOS code page"},
    {"TVR216", Code::capitalised_literal, "a literal with capitals"},
    {"TVR217", Code::no_run_bit, "a program without its run bit"},
    {"TVR218", Code::command_as_parameter, "a command taken as a parameter"},
    {"TVR219", Code::do_count_shown, "a do count that is not what it shows"},
    {"TVR220", Code::endvariable_first, "endvariable first"},
    {"TVR221", Code::duplicate_label, "a duplicate label"},
    {"TVR222", Code::names_one_file, "two names, one file"},
    {"TVR223", Code::literal_without_digits, "a numeric literal without digits"},
    {"TVR224", Code::do_without_doend, "a do with no doend"},
    {"TVR225", Code::stray_doend, "a stray doend"},
    {"TVR226", Code::operand_on_one_line, "an operand on one line"},
    {"TVR227", Code::blank_selector_name, "a blank selector name"},
    {"TVR228", Code::jumps_back_over_do, "jumps back over a do"},
    {"TVR229", Code::beginprogram_in_two_words, "beginprogram in two words"},
    {"TVR230", Code::input_loop, "a userinput loop with no way out at the end of input"},
    {"TVR231", Code::parameter_past_count, "a parameter line past the count"},
    {"TVR232", Code::literal_trailing_blanks, "a literal with blanks after it"},
    {"TVR233", Code::value_never_made, "a value file nothing makes"},
    {"TVR299", Code::other_warning, "another warning"},
};
// clang-format on

constexpr bool kinds_in_code_order() {
    for (size_t i = 1; i < std::size(kinds); ++i) {
        if (kinds[i - 1].code >= kinds[i].code) return false;
    }
    return true;
}
static_assert(kinds_in_code_order());

}  // namespace

std::string_view code_id(Code code) {
    for (const FindingKind& k : kinds) {
        if (k.code == code) return k.id;
    }
    return is_error_code(code) ? "TVR199" : "TVR299";
}

Code cut_off_code(Part part) {
    switch (part) {
        case Part::preamble:
            return Code::no_beginprogram;
        case Part::command:
            return Code::no_endprogram;
        case Part::display_text:
            return Code::no_enddisplay;
        case Part::comment_text:
            return Code::no_endcommentary;
        case Part::goto_target:
            return Code::no_goto_label;
        case Part::do_count:
            return Code::no_do_times;
        case Part::first_kind:
        case Part::second_kind:
            return Code::no_operand_kind;
        case Part::first_name:
        case Part::second_name:
            return Code::no_operand_name;
        case Part::comparison:
            return Code::no_comparison;
        case Part::variable_name:
            return Code::no_variable_name;
        case Part::variable_first:
            return Code::no_variable_data;
        case Part::variable_value:
            return Code::no_endvariable;
        case Part::input_name:
            return Code::no_input_name;
        case Part::pager_name:
            return Code::no_pager_name;
        case Part::parameter_count:
            return Code::no_parameter_count;
        case Part::parameter:
            return Code::too_many_parameters;
        case Part::selector_name:
            return Code::no_selector_name;
        case Part::skipped:
            return Code::no_endif;
    }
    return Code::other_error;
}

bool is_finding_code(std::string_view id) {
    for (const FindingKind& k : kinds) {
        if (k.id == id) return true;
    }
    return false;
}

const FindingKind* finding_kinds(int& count) {
    count = static_cast<int>(std::size(kinds));
    return kinds;
}
