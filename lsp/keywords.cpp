// Keywords: the language's words in the order a script meets them, each with its summary.
#include "lsp/keywords.h"

namespace {

constexpr KeywordHelp keywords[] = {
    {"beginprogram", "the program body begins after this line"},
    {"endprogram", "ends the run"},
    {"exitprogram", "ends the run"},
    {"display", "shows the lines after it, up to enddisplay"},
    {"enddisplay", "ends a display block (lower case only)"},
    {"commentary", "a comment block, up to endcommentary"},
    {"endcommentary", "ends a comment block"},
    {"newscreen", "clears the screen"},
    {"goto", "jumps to the first line equal to the next line, searched from beginprogram"},
    {"do", "repeats the lines up to doend; the count is on the next line"},
    {"doend", "ends a pass of the innermost open loop"},
    {"if", "compares two operands (next five lines); skips to the first endif when it fails"},
    {"endif", "where the skip of a failed if ends"},
    {"variable", "defines a variable: its name, then its lines up to endvariable"},
    {"endvariable", "ends a variable block (lower case only)"},
    {"userinput", "reads a variable, named on the next line, from the keyboard"},
    {"viewvariable", "shows a variable, named on the next line, page by page"},
    {"showreturns", "shows a return file, named on the next line, page by page"},
    {"return", "an operand or parameter: the return file named on the next line"},
    {"value", "an operand: the literal on the next line"},
    {"does not equal", "comparison: the two files differ"},
    {"is more than", "comparison: the first number is greater"},
    {"is less than", "comparison: the first number is smaller"},
    {"equals", "comparison: the two files are identical (any other text means this too)"},
};

}  // namespace

const KeywordHelp* keyword_help(int& count) {
    count = static_cast<int>(sizeof keywords / sizeof keywords[0]);
    return keywords;
}

std::string_view keyword_summary(std::string_view lowered) {
    for (const KeywordHelp& k : keywords) {
        if (k.keyword == lowered) return k.summary;
    }
    return {};
}
