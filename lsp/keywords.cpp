// Keywords: the words of the language table with their one-line summaries.
#include "lsp/keywords.h"

#include "core/words.h"

const KeywordHelp* keyword_help(int& count) {
    static const auto all = [] {
        std::array<KeywordHelp, language_words.size()> help{};
        for (size_t i = 0; i < language_words.size(); ++i) {
            help[i] = {language_words[i].text, language_words[i].summary};
        }
        return help;
    }();
    count = static_cast<int>(all.size());
    return all.data();
}

std::string_view keyword_summary(std::string_view lowered) {
    for (const Word& word : language_words) {
        if (word.text == lowered) return word.summary;
    }
    return {};
}
