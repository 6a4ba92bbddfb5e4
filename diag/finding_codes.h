// Finding codes: one per kind of finding, TVR1xx for errors and TVR2xx for warnings, given to
// each finding where the checker makes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/commands.h"

enum class Code : uint16_t {
    no_beginprogram = 101,
    no_endprogram,
    no_enddisplay,
    no_endcommentary,
    no_input_name,
    no_variable_name,
    no_variable_data,
    no_endvariable,
    no_operand_kind,
    no_operand_name,
    no_comparison,
    no_endif,
    no_goto_label,
    label_not_found,
    no_do_times,
    too_many_loops,
    no_pager_name,
    no_parameter_count,
    too_many_parameters,
    no_selector_name,
    other_error = 199,
    capitalised_end = 201,
    comparison_means_equals,
    kind_means_variable,
    if_in_skip,
    if_without_endif,
    endif_in_block,
    near_miss,
    keyword_with_more,
    goto_into_block,
    goto_leaves_loop,
    long_line,
    no_end_keyword,
    hidden_byte,
    program_not_found,
    dos_code_page,
    capitalised_literal,
    no_run_bit,
    command_as_parameter,
    do_count_shown,
    endvariable_first,
    duplicate_label,
    names_one_file,
    literal_without_digits,
    do_without_doend,
    stray_doend,
    operand_on_one_line,
    blank_selector_name,
    jumps_back_over_do,
    beginprogram_in_two_words,
    input_loop,
    parameter_past_count,
    literal_trailing_blanks,
    value_never_made,
    other_warning = 299,
};

constexpr bool is_error_code(Code code) { return static_cast<uint16_t>(code) < 200; }

struct FindingKind {
    std::string_view id;  // "TVR113"
    Code code;
    std::string_view title;  // a few words, as docs/language.md heads its section
};

// "TVR113" for Code::no_goto_label.
std::string_view code_id(Code code);
// The error a run gives when the script ends where a line of this part is due.
Code cut_off_code(Part part);
bool is_finding_code(std::string_view id);
// Every kind, in code order.
const FindingKind* finding_kinds(int& count);
