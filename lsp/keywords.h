// Keywords: what the editor offers and explains, one line each.
#pragma once

#include <string_view>

struct KeywordHelp {
    std::string_view keyword;
    std::string_view summary;
};

// Every keyword and phrase of the language, with its one-line summary: a command's from the
// language table.
const KeywordHelp* keyword_help(int& count);
// The summary of a keyword line (lowered and trimmed); empty for any other text.
std::string_view keyword_summary(std::string_view lowered);
