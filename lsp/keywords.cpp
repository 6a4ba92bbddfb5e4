// Keywords: the commands' summaries from the language table, and the words of their lines.
#include "lsp/keywords.h"

#include <vector>

#include "core/commands.h"

namespace {

// The words that are no command of the chain: the program's start, the end lines of blocks,
// the operand kinds and the comparisons.
constexpr KeywordHelp other_words[] = {
    {keyword::beginprogram, "the program body begins after this line"},
    {keyword::enddisplay, "ends a display block (lower case only)"},
    {keyword::endcommentary, "ends a comment block"},
    {keyword::endif, "where the skip of a failed if ends"},
    {keyword::endvariable, "ends a variable block (lower case only)"},
    {keyword::return_file, "an operand or parameter: the return file named on the next line"},
    {keyword::value, "an operand: the literal on the next line"},
    {keyword::equals, "comparison: the two files are identical (any other text means this too)"},
    {keyword::does_not_equal, "comparison: the two files differ"},
    {keyword::is_more_than, "comparison: the first number is greater"},
    {keyword::is_less_than, "comparison: the first number is smaller"},
};

std::vector<KeywordHelp> all_keywords() {
    std::vector<KeywordHelp> all;
    for (const CommandRule& rule : chain) {
        for (std::string_view word : {rule.keyword, rule.also}) {
            if (!word.empty()) all.push_back({word, rule.summary});
        }
    }
    for (const KeywordHelp& k : other_words) all.push_back(k);
    return all;
}

}  // namespace

const KeywordHelp* keyword_help(int& count) {
    static const std::vector<KeywordHelp> all = all_keywords();
    count = static_cast<int>(all.size());
    return all.data();
}

std::string_view keyword_summary(std::string_view lowered) {
    int count = 0;
    const KeywordHelp* all = keyword_help(count);
    for (int i = 0; i < count; ++i) {
        if (all[i].keyword == lowered) return all[i].summary;
    }
    return {};
}
