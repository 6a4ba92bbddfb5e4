// Finding codes: the catalogue, matched on the fixed text of each message.
#include "diag/finding_codes.h"

#include "core/commands.h"

namespace {

// Errors quote the run's own message, so its fixed text names the kind; warnings hold a
// phrase of their own. The first kind whose marker the message holds is its kind: the
// longer message of two that share words comes first.
constexpr FindingKind kinds[] = {
    {"TVR101", true, without_newline(message::no_beginprogram), "no beginprogram line"},
    {"TVR102", true, without_newline(message::no_endprogram), "the end of the script is reached"},
    {"TVR103", true, without_newline(message::no_enddisplay), "a display block cut off"},
    {"TVR104", true, without_newline(message::no_endcommentary), "a comment block cut off"},
    {"TVR105", true, without_newline(message::no_input_name), "userinput cut off"},
    {"TVR106", true, without_newline(message::no_variable_name),
     "a variable block cut off before its name"},
    {"TVR107", true, without_newline(message::no_variable_data),
     "a variable block cut off before its value"},
    {"TVR108", true, without_newline(message::no_endvariable), "a variable block cut off"},
    {"TVR109", true, without_newline(message::no_operand_kind), "an if cut off before a kind"},
    {"TVR110", true, without_newline(message::no_operand_name), "an if cut off before an operand"},
    {"TVR111", true, without_newline(message::no_comparison),
     "an if cut off before its comparison"},
    {"TVR112", true, without_newline(message::no_endif), "a skip with no endif"},
    {"TVR113", true, without_newline(message::no_goto_label), "goto cut off"},
    {"TVR114", true, message::label_not_found.before, "a goto target not found"},
    {"TVR115", true, without_newline(message::no_do_times), "do cut off"},
    {"TVR116", true, without_newline(message::too_many_loops), "more than 20 loops open"},
    {"TVR117", true, without_newline(message::no_pager_name), "a pager cut off"},
    {"TVR118", true, without_newline(message::no_parameter_count), "a # line cut off"},
    {"TVR119", true, without_newline(message::too_many_parameters), "too many parameters"},
    {"TVR120", true, message::no_parameter_variable.before, "a # line cut off after a selector"},
    {"TVR120", true, message::no_parameter_return.before, "a # line cut off after a selector"},
    {"TVR120", true, message::no_program.before, "a # line cut off after a selector"},
    {"TVR199", true, "", "another error"},
    {"TVR201", false, "\" does not end the ", "a capitalised end line"},
    {"TVR202", false, "means equals", "a comparison that is none of the four"},
    {"TVR203", false, "means variable", "an operand kind that is none of the three"},
    {"TVR204", false, "inside the body of the if of line", "an if inside another's skip"},
    {"TVR205", false, "no endif after this if", "an if with no endif"},
    {"TVR206", false, "ends the skip of the if of line", "an endif inside a block"},
    {"TVR207", false, "does nothing: did you mean", "a near miss of a keyword"},
    {"TVR208", false, "works only alone on its line", "a keyword with more on its line"},
    {"TVR209", false, "goto target", "a goto into a block"},
    {"TVR210", false, "goto leaves the do loop", "a goto out of a loop"},
    {"TVR211", false, "line of 254 characters or more", "a long line"},
    {"TVR212", false, "no endprogram or exitprogram after this command", "no end keyword"},
    {"TVR213", false, " from matching", "a hidden byte"},
    {"TVR213", false, " from ending", "a hidden byte"},
    {"TVR217", false, "has no run bit", "a program without its run bit"},
    {"TVR214", false, "program file", "a program not found"},
    {"TVR215", false, "bytes that are not UTF-8", "a DOS code page"},
    {"TVR216", false, "\" is compared as \"", "a literal with capitals"},
    {"TVR218", false, "not a command: the count line asks for", "a command taken as a parameter"},
    {"TVR219", false, "do count \"", "a do count that is not what it shows"},
    {"TVR220", false, "right after the name is the variable's first value", "endvariable first"},
    {"TVR221", false, "every goto to it reaches line", "a duplicate label"},
    {"TVR222", false, "only the first 8 characters of a name count", "two names, one file"},
    {"TVR223", false, "counts as 0 in a numeric comparison", "a numeric literal without digits"},
    {"TVR224", false, "no doend after this do", "a do with no doend"},
    {"TVR225", false, "doend with no do before it", "a stray doend"},
    {"TVR226", false, "the name goes on the line after", "an operand on one line"},
    {"TVR227", false, "is the name: the run looks up the file", "a blank selector name"},
    {"TVR228", false, "opens one more loop", "jumps back over a do"},
    {"TVR229", false, "is not beginprogram", "beginprogram in two words"},
    {"TVR299", false, "", "another warning"},
};

}  // namespace

// The rows are tried from the top, and the first with the same error flag whose marker occurs
// anywhere in the message gives the code, so table order decides when two fit. A warning holding
// both "has no run bit" and "program file" gets TVR217, because that row stands above TVR214. The
// view returned points at a string literal of the table, so a Finding can keep it without owning a
// copy.
std::string_view finding_code(bool error, std::string_view message) {
    for (const FindingKind& k : kinds) {
        // The flag keeps a warning from taking an error's code when they share words. The search
        // is for exact text, case included: a warning reworded without its marker falls through to
        // TVR299. An empty marker is found in every message, so the TVR199 and TVR299 rows take
        // whatever reaches them, and a new row with the same flag must stand above them.
        if (k.error == error && message.find(k.marker) != std::string_view::npos) return k.code;
    }
    return error ? "TVR199" : "TVR299";
}

// Compares the whole code, case included: "TVR204" is known and "tvr204" is not, so
// silencing_codes raises the letters before it asks. Error codes and the two catch-all codes are
// known as well; an empty code is not.
bool is_finding_code(std::string_view code) {
    for (const FindingKind& k : kinds) {
        if (k.code == code) return true;
    }
    return false;
}

// Hands out the table itself, which lives as long as the program and is not the caller's to free.
// Rows come in matching order, and a code with several markers has a row for each: a caller
// listing them meets TVR120 three times and TVR213 twice.
const FindingKind* finding_kinds(int& count) {
    // Taken from the array, so the count follows rows added or removed; the returned pointer alone
    // would not carry the length.
    count = static_cast<int>(sizeof kinds / sizeof kinds[0]);
    return kinds;
}
