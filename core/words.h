// The words of the language with what each is, for the tools that show or offer them: the
// editor files, the language server's completion and hover, a page's highlighting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/commands.h"

// What a word is on its line: every word stands alone on its line, in any letter case unless
// its block says otherwise.
enum class WordRole : uint8_t {
    program_start,  // beginprogram
    command,        // a command of the chain that does not end the run
    program_end,    // endprogram, exitprogram
    block_end,      // the line that ends a block
    operand_kind,   // the kind line of an if's operand
    comparison,     // the comparison line of an if
};

struct Word {
    std::string_view text;
    WordRole role;
    std::string_view summary;
};

// The words that are no command of the chain: the program's start, the end lines of blocks,
// the operand kinds and the comparisons.
// clang-format off
inline constexpr Word other_words[] = {
    {keyword::beginprogram, WordRole::program_start, "the program body begins after this line"},
    {keyword::enddisplay, WordRole::block_end, "ends a display block (lower case only)"},
    {keyword::endcommentary, WordRole::block_end, "ends a comment block"},
    {keyword::endif, WordRole::block_end, "where the skip of a failed if ends"},
    {keyword::endvariable, WordRole::block_end, "ends a variable block (lower case only)"},
    {keyword::return_file, WordRole::operand_kind,
     "an operand or parameter: the return file named on the next line"},
    {keyword::value, WordRole::operand_kind, "an operand: the literal on the next line"},
    {keyword::equals, WordRole::comparison,
     "comparison: the two files are identical (any other text means this too)"},
    {keyword::does_not_equal, WordRole::comparison, "comparison: the two files differ"},
    {keyword::is_more_than, WordRole::comparison, "comparison: the first number is greater"},
    {keyword::is_less_than, WordRole::comparison, "comparison: the first number is smaller"},
};
// clang-format on

// A block: the command line that opens it and the line that closes it. Where only the
// lower-case end line closes it, exact_end says so.
struct Block {
    std::string_view opening;
    std::string_view closing;
    bool exact_end;
};

inline constexpr Block blocks[] = {
    {keyword::display, keyword::enddisplay, true},
    {keyword::commentary, keyword::endcommentary, false},
    {keyword::variable, keyword::endvariable, true},
    {keyword::do_loop, keyword::doend, false},
    {keyword::if_condition, keyword::endif, false},
};

constexpr size_t chain_word_count() {
    size_t count = 0;
    for (const CommandRule& rule : chain) count += !rule.keyword.empty() + !rule.also.empty();
    return count;
}

// Every word of the language: the chain's keywords in its order, then the other words.
constexpr auto all_words() {
    std::array<Word, chain_word_count() + std::size(other_words)> all{};
    size_t n = 0;
    for (const CommandRule& rule : chain) {
        const WordRole role =
            rule.command == Command::end ? WordRole::program_end : WordRole::command;
        for (std::string_view text : {rule.keyword, rule.also}) {
            if (!text.empty()) all[n++] = {text, role, rule.summary};
        }
    }
    for (const Word& word : other_words) all[n++] = word;
    return all;
}

inline constexpr auto language_words = all_words();
